// Count and plural messages: exact counts before categories, the CLDR
// categories of each language, and the fallbacks when a language's text
// has no form for a category.

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/count_texts.h"
#include "l10n/plural_rules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorval;

namespace {

// Each call builds a new set that the caller owns. Chained on directly, as in
// messagesFor("ru")->dayUnit(5), the set lives until the end of the full expression, long enough
// for the comparison. Tests that need the set over several statements keep the returned pointer.
std::unique_ptr<AppLocalizations> messagesFor(const char* code)
{
    return AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(code)));
}

// One row for the tests that check a count against a whole text. The text is UTF-8 and must be
// read with fromUtf8, while the locale code is plain ASCII and goes through fromLatin1.
struct Case {
    const char* code;
    qint64 count;
    const char* text;
};

} // namespace

// Categories follow the language's number rules, not the wording of a message. Arabic looks at the
// last two digits for few and many: 103 ends in 03 and is few, 111 ends in 11 and is many. Its one
// and two match the whole number only, so 102 is other. Russian looks at the last digit but
// excepts the teens: 21 is one and 22 few, while 11 and 12 are many.
TEST(PluralRules, CategoriesOfIntegers)
{
    struct CategoryCase {
        const char* code;
        qint64 count;
        PluralCategory category;
    };
    using C = PluralCategory;
    // The rows sit on the edges of the ranges, such as Arabic 10 and 11 or 99 and 100, where a
    // shifted bound shows first.
    const CategoryCase cases[] = {
        {"ar", 0, C::zero},
        {"ar", 1, C::one},
        {"ar", 2, C::two},
        {"ar", 3, C::few},
        {"ar", 10, C::few},
        {"ar", 11, C::many},
        {"ar", 99, C::many},
        {"ar", 100, C::other},
        {"ar", 102, C::other},
        {"ar", 103, C::few},
        {"ar", 111, C::many},
        {"ru", 1, C::one},
        {"ru", 21, C::one},
        {"ru", 101, C::one},
        {"ru", 11, C::many},
        {"ru", 2, C::few},
        {"ru", 22, C::few},
        {"ru", 12, C::many},
        {"ru", 5, C::many},
        {"ru", 0, C::many},
        {"en", 1, C::one},
        {"en", 0, C::other},
        {"en", 2, C::other},
        {"tr", 1, C::one},
        {"hi", 0, C::one},
        {"hi", 1, C::one},
        {"hi", 2, C::other},
        {"fa", 0, C::one},
        // Filipino: 1, 2, 3 and most others are one; 4, 6 and 9 endings are other.
        {"fil", 2, C::one},
        {"fil", 5, C::one},
        {"fil", 4, C::other},
        {"fil", 16, C::other},
        {"jv", 1, C::other},
        {"zh", 1, C::other},
        {"zh_SG", 1, C::other},
        {"ja", 1, C::other},
        // Negative counts count by their size; counts past 2^53 keep their last digits.
        {"ru", -1, C::one},
        {"ru", -22, C::few},
        {"ru", std::numeric_limits<qint64>::max(), C::many}, // ...807
        {"ru", 9007199254740993, C::few}, // ...993: a double would make it ...992
        {"ru", 9007199254740991, C::one},
    };
    for (const CategoryCase& c : cases) {
        // The locale and count are streamed because the comparison itself prints just the two
        // categories, which does not tell which row failed. EXPECT lets the remaining rows run.
        EXPECT_EQ(pluralCategory(QString::fromLatin1(c.code), c.count), c.category) << c.code << " " << c.count;
    }
}

// An exact form answers to the signed count, a category to its size. That is why Russian -1 passes
// over exact1 and takes one, and why 21, in category one, may not borrow exact1 and ends at other.
// Only Arabic two has a step between: without a two form it tries few. Arabic 0 does not, so it
// skips the few and many on offer.
TEST(PluralRules, ExactCountsComeFirstThenCategoriesThenFallbacks)
{
    using F = PluralForm;
    struct FormCase {
        const char* code;
        qint64 count;
        // The forms that a message's text offers; the result has to be one of them. Each row
        // includes other, the last fallback.
        PluralFormSet available;
        PluralForm form;
    };
    const FormCase cases[] = {
        {"en", 1, {F::exact1, F::one, F::other}, F::exact1},
        {"en", 1, {F::one, F::other}, F::one},
        {"en", 0, {F::exact0, F::other}, F::exact0},
        {"ar", 2, {F::exact2, F::two, F::other}, F::exact2},
        {"ar", 2, {F::two, F::few, F::other}, F::two},
        // A count in category two without a two form takes few, then other.
        {"ar", 2, {F::few, F::other}, F::few},
        {"ar", 2, {F::other}, F::other},
        {"ar", 0, {F::few, F::many, F::other}, F::other},
        // Category one is not the exact count 1.
        {"fil", 2, {F::exact0, F::exact1, F::other}, F::other},
        {"ru", 21, {F::exact1, F::few, F::many, F::other}, F::other},
        {"ru", -1, {F::exact1, F::one, F::other}, F::one},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(choosePluralForm(QString::fromLatin1(c.code), c.count, c.available), c.form)
            << c.code << " " << c.count;
    }
}

// These messages return the bare word without the number, which periodText puts in front.
TEST(PluralMessages, UnitWords)
{
    // The Arabic rows walk through the categories: 2 has a dual word, 3 and 10 share the few form,
    // 11 and 99 the many form, and 0, 1 and 100 come out as the same word.
    const Case days[] = {
        {"en", 1, "day"},
        {"en", 0, "days"},
        {"en", 2, "days"},
        {"ru", 1, "день"},
        {"ru", 21, "день"},
        {"ru", 101, "день"},
        {"ru", 2, "дня"},
        {"ru", 22, "дня"},
        {"ru", 5, "дней"},
        {"ru", 11, "дней"},
        {"ru", 12, "дней"},
        {"ar", 0, "يوم"},
        {"ar", 1, "يوم"},
        {"ar", 2, "يومان"},
        {"ar", 3, "أيام"},
        {"ar", 10, "أيام"},
        {"ar", 11, "يوماً"},
        {"ar", 99, "يوماً"},
        {"ar", 100, "يوم"},
        {"de", 1, "Tag"},
        {"de", 0, "Tage"},
        {"de", 7, "Tage"},
        // French counts 0 and 1 as one.
        {"fr", 0, "jour"},
        {"fr", 1, "jour"},
        {"fr", 2, "jours"},
        {"es", 1, "día"},
        {"es", 3, "días"},
        {"it", 1, "giorno"},
        {"pt", 1, "dia"},
        {"pt", 2, "dias"},
        {"zh_SG", 3, "天"},
        {"zh", 3, "天"},
    };
    for (const Case& c : days) {
        EXPECT_EQ(messagesFor(c.code)->dayUnit(c.count), QString::fromUtf8(c.text)) << c.code << " " << c.count;
    }

    // Hindi counts 0 as one, so its plural starts at 2, whereas English already uses the plural
    // for 0.
    const Case hours[] = {{"hi", 0, "घंटा"}, {"hi", 1, "घंटा"}, {"hi", 2, "घंटे"}, {"en", 1, "hour"}, {"zh_SG", 2, "小时"},
        {"fr", 1, "heure"}, {"fr", 5, "heures"}, {"de", 1, "Stunde"}, {"ur", 1, "گھنٹہ"}, {"ur", 2, "گھنٹے"}};
    for (const Case& c : hours) {
        EXPECT_EQ(messagesFor(c.code)->hourUnit(c.count), QString::fromUtf8(c.text)) << c.code << " " << c.count;
    }

    // The word for minutes differs between the simplified zh_SG and the traditional zh, so swapped
    // tables show up here; the word for days above is the same in both.
    const Case minutes[] = {{"zh_SG", 5, "分钟"}, {"zh", 5, "分鐘"}, {"en", 1, "minute"}, {"ru", 3, "минуты"},
        {"fr", 1, "minute"}, {"fr", 2, "minutes"}, {"de", 1, "Minute"}, {"it", 1, "minuto"}, {"te", 1, "నిమిషం"}};
    for (const Case& c : minutes) {
        EXPECT_EQ(messagesFor(c.code)->minuteUnit(c.count), QString::fromUtf8(c.text)) << c.code << " " << c.count;
    }
}

// Here the number is part of the sentence, and some counts have a sentence of their own: 0 reads
// as expired, and Arabic 1 and 2 are said in words without a digit. Russian 21 gets the wording of
// 25, not that of 1, since the text for exactly 1 does not serve the whole category one. A
// negative count keeps its sign.
TEST(PluralMessages, DaysRemaining)
{
    const Case cases[] = {
        {"en", 0, "Expired"},
        {"en", 1, "1 day remaining"},
        {"en", 2, "2 days remaining"},
        {"fil", 2, "2 araw na natitira"},
        {"fil", 5, "5 araw na natitira"},
        {"fil", 1, "1 araw na natitira"},
        {"ru", 1, "Остался 1 день"},
        {"ru", 21, "Осталось 21 дней"},
        {"ru", 25, "Осталось 25 дней"},
        {"ru", 22, "Осталось 22 дня"},
        {"ar", 0, "منتهية الصلاحية"},
        {"ar", 1, "يوم واحد متبقي"},
        {"ar", 2, "يومان متبقيان"},
        {"ar", 3, "3 أيام متبقية"},
        {"ar", 11, "11 يوماً متبقياً"},
        {"ar", 100, "100 يوم متبقي"},
        {"ar", 102, "102 يوم متبقي"},
        {"jv", 1, "1 dina isih"},
        {"jv", 2, "2 dina isih"},
        {"zh_SG", 3, "剩余3天"},
        {"zh", 3, "剩餘3天"},
        {"de", -3, "-3 Tage verbleibend"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messagesFor(c.code)->daysRemaining(c.count), QString::fromUtf8(c.text)) << c.code << " " << c.count;
    }
}

// Bengali 1 is a fixed text with a Bengali digit in it, while 2 is inserted as an ASCII digit.
// Arabic 1 and 2 again carry no digit, so a search for the number in these texts would fail for
// such counts.
TEST(PluralMessages, ServersAvailable)
{
    const Case cases[] = {
        {"en", 0, "No servers"},
        {"en", 1, "1 server available"},
        {"en", 7, "7 servers available"},
        {"bn", 1, "১টি সার্ভার উপলব্ধ"},
        {"bn", 2, "2টি সার্ভার উপলব্ধ"},
        {"ar", 0, "لا توجد خوادم"},
        {"ar", 1, "خادم واحد متاح"},
        {"ar", 2, "خادمان متاحان"},
        {"ar", 3, "3 خوادم متاحة"},
        {"ar", 11, "11 خادماً متاحاً"},
        {"ar", 100, "100 خادم متاح"},
        {"ru", 3, "3 сервера доступно"},
        {"ru", 11, "11 серверов доступно"},
        {"ja", 12, "12台のサーバーが利用可能"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messagesFor(c.code)->serversAvailable(c.count), QString::fromUtf8(c.text))
            << c.code << " " << c.count;
    }
}

// These messages have one text for all counts and make no plural choice: Russian uses the same
// word after 1 and after 2.
TEST(PluralMessages, SingleFormCountMessages)
{
    EXPECT_EQ(messagesFor("en")->hoursAgo(0), QStringLiteral("0h ago"));
    EXPECT_EQ(messagesFor("zh_SG")->daysAgo(3), QStringLiteral("3天前"));
    EXPECT_EQ(messagesFor("zh")->daysAgo(3), QStringLiteral("3天前"));
    EXPECT_EQ(messagesFor("ru")->hoursAgo(1), QStringLiteral("1 часов назад"));
    EXPECT_EQ(messagesFor("ru")->hoursAgo(2), QStringLiteral("2 часов назад"));
    // The amount is a string here, so a fraction that the caller has already formatted enters
    // unchanged.
    EXPECT_EQ(messagesFor("de")->daysShort(QStringLiteral("1.5")), QStringLiteral("1.5 Tage"));
    // The Turkish "d" stands for minutes, not days.
    EXPECT_EQ(messagesFor("tr")->minutesShort(45), QStringLiteral("45d"));
    EXPECT_EQ(messagesFor("ja")->hoursRemaining(5), QStringLiteral("残り5時間"));
    // No thousands separator is inserted, even in five digits.
    EXPECT_EQ(messagesFor("ar")->minutesAgo(12345), QStringLiteral("منذ 12345 د"));
}

// What the screens build from these messages.
TEST(CountTexts, PlanPeriods)
{
    EXPECT_EQ(periodText(*messagesFor("en"), 1, PeriodUnit::day), QStringLiteral("1 day"));
    EXPECT_EQ(periodText(*messagesFor("en"), 30, PeriodUnit::day), QStringLiteral("30 days"));
    // The unit word follows the category, so 21 takes the singular here, unlike the remaining-days
    // sentence for the same count.
    EXPECT_EQ(periodText(*messagesFor("ru"), 21, PeriodUnit::hour), QStringLiteral("21 час"));
    // The number is written even where the Arabic dual already says two.
    EXPECT_EQ(periodText(*messagesFor("ar"), 2, PeriodUnit::minute), QStringLiteral("2 دقيقتان"));
    EXPECT_EQ(periodText(*messagesFor("de"), 1, PeriodUnit::day), QStringLiteral("1 Tag"));
    EXPECT_EQ(periodText(*messagesFor("fr"), 1, PeriodUnit::day), QStringLiteral("1 jour"));
    EXPECT_EQ(periodText(*messagesFor("fr"), 30, PeriodUnit::day), QStringLiteral("30 jours"));
}

// The unit is the largest one that fits at least once, and the rest is dropped, not rounded: 23
// hours 59 minutes stays 23h, and 30 seconds become 0m. Days use the plural sentence, hours and
// minutes the short one.
TEST(CountTexts, TimeLeftInTheLargestWholeUnit)
{
    using namespace std::chrono;
    struct TimeCase {
        // Sums of days, hours and minutes convert to seconds without loss, so no cast is needed in
        // the rows.
        seconds left;
        const char* text;
    };
    const TimeCase cases[] = {
        {days(3) + hours(5), "3 days remaining"},
        {days(1), "1 day remaining"},
        {hours(23) + minutes(59), "23h remaining"},
        {hours(1), "1h remaining"},
        {minutes(59) + seconds(59), "59m remaining"},
        {seconds(30), "0m remaining"},
    };
    const auto english = messagesFor("en");
    for (const TimeCase& c : cases)
        EXPECT_EQ(timeLeftText(*english, c.left), QString::fromUtf8(c.text)) << c.left.count();
}

// Ages are cut down to whole units as well: 25 hours give 1d and 90 seconds 1m. Days are the
// largest unit, so 40 days stay 40d. Below 60 seconds, negative ages included, the caller's
// fallback text is returned.
TEST(CountTexts, AgesFallBackUnderOneMinute)
{
    using namespace std::chrono;
    const auto english = messagesFor("en");
    const QString justNow = english->justNow();
    EXPECT_EQ(ageText(*english, days(40), justNow), QStringLiteral("40d ago"));
    EXPECT_EQ(ageText(*english, hours(25), justNow), QStringLiteral("1d ago"));
    EXPECT_EQ(ageText(*english, minutes(61), justNow), QStringLiteral("1h ago"));
    EXPECT_EQ(ageText(*english, seconds(90), justNow), QStringLiteral("1m ago"));
    EXPECT_EQ(ageText(*english, seconds(59), justNow), QStringLiteral("Just now"));
    EXPECT_EQ(ageText(*english, seconds(-5), justNow), QStringLiteral("Just now")); // a clock running ahead
}

// From one day up the value stays in days with its fraction; below that it becomes hours, and
// below one hour whole minutes. So 0.0625 days * 24 gives 1.5h, and 0.02 days * 1440 = 28.8 gives
// 29m.
TEST(CountTexts, BonusDurations)
{
    struct BonusCase {
        double days;
        const char* text;
    };
    const BonusCase cases[] = {
        {1, "1d"}, {1.5, "1.5d"}, {7, "7d"}, {0.5, "12h"}, {0.25, "6h"}, {0.0625, "1.5h"}, {0.02, "29m"},
        {0.015625, "23m"}, // 22.5 minutes: half away from zero
    };
    const auto english = messagesFor("en");
    for (const BonusCase& c : cases)
        EXPECT_EQ(bonusDurationText(*english, c.days), QString::fromUtf8(c.text)) << c.days;
    // The decimal sign stays a point in German too.
    EXPECT_EQ(bonusDurationText(*messagesFor("de"), 1.5), QStringLiteral("1.5 Tage"));
}
