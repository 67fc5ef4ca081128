// Which variant a locale gets, the delegate, the native language names, the
// localisation scope as views find it, and the recorded interface language.

#include "l10n/app_localizations_delegate.h"
#include "l10n/language_names.h"
#include "l10n/locale_language.h"
#include "l10n/localization_scope.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace quorval;

namespace {

// One lookup case: the three parts go to AppLocale in this order, an empty string standing for a
// part the locale lacks. A null variant expects both a refusal from the delegate and an exception
// from the load.
struct LocaleCase {
    const char* language;
    const char* country;
    const char* script;
    const char* variant; // nullptr: unsupported
};

// Only the country SG selects zh_SG; the script has no say, so zh with SG and Hant still gives
// zh_SG, and zh with TW and Hans gives zh. The old codes in and jw reach id and jv, but tl does
// not reach fil. Other countries, as in en GB or ar EG, fall to the variant of the language.
const LocaleCase kLocaleCases[] = {
    {"zh", "SG", "", "zh_SG"},
    {"zh", "TW", "", "zh"},
    {"zh", "HK", "", "zh"},
    {"zh", "", "", "zh"},
    // Simplified for CN is the root view's choice, made before the lookup.
    {"zh", "CN", "", "zh"},
    {"zh", "SG", "Hant", "zh_SG"},
    {"zh", "TW", "Hans", "zh"},
    {"in", "", "", "id"},
    {"in", "ID", "", "id"},
    {"jw", "", "", "jv"},
    {"fil", "", "", "fil"},
    {"fil", "PH", "", "fil"},
    {"en", "GB", "", "en"},
    {"pt", "BR", "", "pt"},
    {"ar", "EG", "", "ar"},
    {"tl", "", "", nullptr},
    {"he", "IL", "", nullptr},
    {"iw", "", "", nullptr},
    {"sw", "", "", nullptr},
    {"", "", "", nullptr},
};

AppLocale localeOf(const LocaleCase& c)
{
    return AppLocale(QString::fromLatin1(c.language), QString::fromLatin1(c.country), QString::fromLatin1(c.script));
}

} // namespace

TEST(VariantSelection, ForLocalePicksTheVariant)
{
    for (const LocaleCase& c : kLocaleCases) {
        // Two rows can differ in the script alone, such as zh SG with and without Hant, so the
        // trace spells it out.
        SCOPED_TRACE(localeOf(c).code().toStdString() + " script " + c.script);
        const AppLocale locale = localeOf(c);
        // The delegate's answer must agree with what loading then does, otherwise a locale could
        // be accepted and still throw.
        EXPECT_EQ(AppLocalizations::delegate().supports(locale), c.variant != nullptr);
        if (!c.variant) {
            EXPECT_THROW(AppLocalizations::forLocale(locale), UnsupportedLocaleError);
            // There is no set to inspect after the exception, and the null variant must not reach
            // the string comparisons below.
            continue;
        }
        // The direct lookup and the delegate are two ways to the same variant, so each is held to
        // the same expected code.
        EXPECT_EQ(AppLocalizations::forLocale(locale)->localeCode(), QLatin1String(c.variant));
        EXPECT_EQ(AppLocalizations::delegate().load(locale)->localeCode(), QLatin1String(c.variant));
    }
}

TEST(VariantSelection, EverySupportedLocaleLoadsItsOwnVariant)
{
    // A round trip: a supported locale that fell back to another variant, say zh_SG loading zh,
    // would show up as a differing code.
    for (const AppLocale& locale : supportedLocales()) {
        EXPECT_EQ(AppLocalizations::forLocale(locale)->localeCode(), locale.code());
    }
}

TEST(VariantSelection, UnsupportedLocaleErrorNamesTheLocale)
{
    const QString tail = QStringLiteral(". This is likely an issue with the localizations generation tool. ");
    struct Case {
        AppLocale locale;
        const char* written;
    };
    // The script is written between language and country, as in sr_Latn_RS, although the
    // constructor takes the country first. The old code iw is reported in its current form, he.
    const Case cases[] = {
        {AppLocale(QStringLiteral("tl")), "\"tl\""},
        {AppLocale(QStringLiteral("sr"), QStringLiteral("RS"), QStringLiteral("Latn")), "\"sr_Latn_RS\""},
        {AppLocale(QStringLiteral("he"), QStringLiteral("IL")), "\"he_IL\""},
        {AppLocale(QStringLiteral("iw")), "\"he\""},
    };
    for (const Case& c : cases) {
        const QString expected = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale ")
            + QLatin1String(c.written) + tail;
        // Only the beginning is compared, so whatever the message says after the tail may change
        // without breaking this test.
        EXPECT_TRUE(unsupportedLocaleMessage(c.locale).startsWith(expected))
            << unsupportedLocaleMessage(c.locale).toStdString();
        try {
            AppLocalizations::forLocale(c.locale);
            // Reached only when the lookup returns instead of throwing; without this line, a
            // locale that loaded would pass unnoticed.
            ADD_FAILURE() << c.written << " loaded";
        } catch (const UnsupportedLocaleError& error) {
            // The exception must carry the whole message, including the part that the prefix check
            // above leaves open.
            EXPECT_EQ(QString::fromStdString(error.what()), unsupportedLocaleMessage(c.locale));
        }
    }
}

TEST(VariantSelection, DelegateNeverAsksForAReload)
{
    // A separate delegate object and the delegate itself are both tried, so the answer may not
    // depend on identity.
    const AppLocalizationsDelegate other;
    EXPECT_FALSE(AppLocalizations::delegate().needsReload(other));
    EXPECT_FALSE(AppLocalizations::delegate().needsReload(AppLocalizations::delegate()));
}

TEST(LanguageNames, AreTheTwentySevenInTheirOrder)
{
    // The order counts, because the entries are compared by position. A new language has to be
    // inserted here at the same place as in LanguageNames.
    const std::pair<const char*, const char*> expected[] = {
        {"en", "English"},
        {"fil", "Filipino"},
        {"fr", "Français"},
        {"de", "Deutsch"},
        {"id", "Bahasa Indonesia"},
        {"it", "Italiano"},
        {"jv", "Basa Jawa"},
        {"ms", "Bahasa Melayu"},
        {"pt", "Português"},
        {"es", "Español"},
        {"tr", "Türkçe"},
        {"vi", "Tiếng Việt"},
        {"zh", "繁體中文"},
        {"zh_SG", "简体中文(新加坡)"},
        {"bn", "বাংলা"},
        {"my", "မြန်မာ"},
        {"km", "ភាសាខ្មែរ"},
        {"hi", "हिन्दी"},
        {"ja", "日本語"},
        {"ko", "한국어"},
        {"ru", "Русский"},
        {"ta", "தமிழ்"},
        {"te", "తెలుగు"},
        {"th", "ไทย"},
        {"ar", "العربية"},
        {"fa", "فارسی"},
        {"ur", "اردو"},
    };
    // This has to stop the test on a mismatch: the loop indexes entries() up to the length of the
    // expected list and would run past the end of a shorter one.
    ASSERT_EQ(LanguageNames::entries().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(LanguageNames::entries()[i].code, expected[i].first);
        EXPECT_EQ(
            LanguageNames::nativeName(QString::fromLatin1(expected[i].first)), QString::fromUtf8(expected[i].second));
    }
    // An unknown code yields an empty name, not the code itself or the English name.
    EXPECT_EQ(LanguageNames::nativeName(QStringLiteral("sw")), QString());
}

TEST(LanguageNames, KeysAreTheSupportedLocalesEnglishFirst)
{
    const QList<AppLocale> locales = supportedLocales();
    // Fatal on failure, since the checks below take the first element and index 13.
    ASSERT_EQ(locales.size(), 27);
    EXPECT_EQ(locales.first(), AppLocale(QStringLiteral("en")));
    // Counting from zero, index 13 is the Singapore entry, directly after zh at 12, as in the list
    // of names above.
    EXPECT_EQ(locales[13], AppLocale(QStringLiteral("zh"), QStringLiteral("SG")));
    EXPECT_EQ(supportedLocaleCodes(), LanguageNames::codes());
}

TEST(LanguageNames, SupportedLanguageCodesAreTheTwentySixAlphabetically)
{
    // One fewer than the 27 locales, because zh and zh_SG share the language code zh.
    const QStringList expected = QStringLiteral("ar bn de en es fa fil fr hi id it ja jv km ko ms my pt ru ta te th tr "
                                                "ur vi zh")
                                     .split(QLatin1Char(' '));
    EXPECT_EQ(supportedLanguageCodes(), expected);
}

TEST(RecordLocaleLanguage, KeepsTheLanguageButNeverEnglish)
{
    // The value held before the call, the value expected after it, and the expected return value,
    // which is true only when something new was stored.
    struct Case {
        AppLocale locale;
        const char* held;
        const char* after;
        bool stored;
    };
    // English leaves the held value alone, whether that is empty or th. Only the language is kept,
    // so zh_SG over th stores zh. Recording zh over zh reports false, and the old code in is
    // stored as id.
    const Case cases[] = {
        {AppLocale(QStringLiteral("en")), "", "", false},
        {AppLocale(QStringLiteral("en"), QStringLiteral("GB")), "th", "th", false},
        {AppLocale(QStringLiteral("th")), "", "th", true},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("SG")), "th", "zh", true},
        {AppLocale(QStringLiteral("zh")), "zh", "zh", false},
        {AppLocale(QStringLiteral("in")), "", "id", true},
    };
    for (const Case& c : cases) {
        // The call changes this string in place, so each row starts from its own copy.
        QString held = QString::fromLatin1(c.held);
        EXPECT_EQ(recordLocaleLanguage(c.locale, held), c.stored) << c.locale.code().toStdString();
        EXPECT_EQ(held, QLatin1String(c.after)) << c.locale.code().toStdString();
    }
}

TEST(RecordLocaleLanguage, ReadsTheScopeAboveTheScreen)
{
    // A scope whose locale was never set speaks English, which is why the first call below stores
    // nothing.
    LocalizationScope scope;
    QQuickItem screen(&scope);
    // This item has no parent and so no scope above it; the last call must return false and leave
    // th in place.
    QQuickItem outside;
    QString held;
    EXPECT_FALSE(recordLocaleLanguage(&screen, held)); // English
    scope.setLocaleName(QStringLiteral("th"));
    EXPECT_TRUE(recordLocaleLanguage(&screen, held));
    EXPECT_FALSE(recordLocaleLanguage(&screen, held)); // the same again stores nothing
    EXPECT_EQ(held, QStringLiteral("th"));
    EXPECT_FALSE(recordLocaleLanguage(&outside, held));
    EXPECT_EQ(held, QStringLiteral("th"));
}

TEST(LocalizationScope, ViewsFindTheNearestScope)
{
    // The chain runs above, outer, view, inner, innerView, helper. Parents are declared before
    // their children so that the children are destroyed first; in the other order a parent would
    // delete a child that lives on the stack.
    QQuickItem above;
    LocalizationScope outer(&above);
    QQuickItem view(&outer);
    LocalizationScope inner(&view);
    QQuickItem innerView(&inner);
    QObject helper(&innerView); // not an item: found through its parent
    inner.setLocaleName(QStringLiteral("de"));

    // The search goes upwards only: the scope below this item does not count.
    EXPECT_EQ(AppLocalizations::forContext(&above), nullptr);
    EXPECT_EQ(AppLocalizations::forContext(nullptr), nullptr);
    EXPECT_EQ(AppLocalizations::forContext(&view), outer.messages());
    // A scope is its own nearest scope, so asking with the scope item gives its own messages.
    EXPECT_EQ(AppLocalizations::forContext(&outer), outer.messages());
    EXPECT_EQ(AppLocalizations::forContext(&innerView)->localeCode(), QStringLiteral("de"));
    EXPECT_EQ(AppLocalizations::forContext(&helper), inner.messages());
    // Setting the inner scope to German must not leak into the outer one, which stays at the
    // English default.
    EXPECT_EQ(outer.messages()->localeCode(), QStringLiteral("en"));
}

TEST(LocalizationScope, ChangingTheLocaleLoadsAnotherSet)
{
    LocalizationScope scope;
    // The spies are attached before the first change and keep counting through the test, so the
    // sizes below are running totals.
    QSignalSpy messagesChanged(&scope, &LocalizationScope::messagesChanged);
    QSignalSpy localeChanged(&scope, &LocalizationScope::localeChanged);
    ASSERT_NE(scope.messages(), nullptr);
    EXPECT_EQ(scope.messages()->dashboard(), QStringLiteral("Dashboard"));

    scope.setLocaleName(QStringLiteral("zh_SG"));
    EXPECT_EQ(scope.messages()->localeCode(), QStringLiteral("zh_SG"));
    EXPECT_EQ(scope.localeName(), QStringLiteral("zh_SG"));
    EXPECT_EQ(messagesChanged.size(), 1);
    EXPECT_EQ(localeChanged.size(), 1);

    // Setting the same name again must be silent: both totals stay at 1.
    scope.setLocaleName(QStringLiteral("zh_SG"));
    EXPECT_EQ(messagesChanged.size(), 1);
    EXPECT_EQ(localeChanged.size(), 1);
}

TEST(LocalizationScope, AnotherLocaleOfTheSameVariantKeepsTheSet)
{
    LocalizationScope scope;
    AppLocalizations* english = scope.messages();
    QSignalSpy messagesChanged(&scope, &LocalizationScope::messagesChanged);
    // en_GB resolves to the en variant, so the very same object stays and messagesChanged is not
    // emitted, yet the scope still reports the full locale name.
    scope.setLocale(AppLocale(QStringLiteral("en"), QStringLiteral("GB")));
    EXPECT_EQ(scope.messages(), english);
    EXPECT_EQ(messagesChanged.size(), 0);
    EXPECT_EQ(scope.localeName(), QStringLiteral("en_GB"));
}

TEST(LocalizationScope, UnsupportedLocaleLeavesNoMessageSet)
{
    LocalizationScope scope;
    QQuickItem view(&scope);
    // An unsupported locale leaves a null set and does not fall back to English, so code that
    // reads the messages must expect null. A supported locale set afterwards brings the scope
    // back.
    scope.setLocaleName(QStringLiteral("sw"));
    EXPECT_EQ(scope.messages(), nullptr);
    EXPECT_EQ(AppLocalizations::forContext(&view), nullptr);
    scope.setLocaleName(QStringLiteral("fil"));
    ASSERT_NE(scope.messages(), nullptr);
    EXPECT_EQ(scope.messages()->localeCode(), QStringLiteral("fil"));
}

TEST(LocalizationScope, AttachedLookupFollowsMovesAndLocaleChanges)
{
    LocalizationScope first;
    LocalizationScope second;
    second.setLocaleName(QStringLiteral("ru"));
    QQuickItem group;
    // Only the group is moved below. The view's own parent never changes, so the attached object
    // has to notice moves of its ancestors too.
    QQuickItem view(&group);
    LocalizationScopeAttached attached(&view);
    QSignalSpy changed(&attached, &LocalizationScopeAttached::messagesChanged);
    EXPECT_EQ(attached.messages(), nullptr);

    group.setParentItem(&first); // an ancestor moves into a scope
    EXPECT_EQ(attached.messages(), first.messages());
    EXPECT_EQ(changed.size(), 1);

    first.setLocaleName(QStringLiteral("ar"));
    EXPECT_EQ(attached.messages()->localeCode(), QStringLiteral("ar"));
    EXPECT_EQ(changed.size(), 2);

    group.setParentItem(&second);
    EXPECT_EQ(attached.messages()->localeCode(), QStringLiteral("ru"));
    EXPECT_EQ(attached.localeName(), QStringLiteral("ru"));
    first.setLocaleName(QStringLiteral("de")); // no longer its scope
    // The move to the second scope raised the total from 2 to 3. Had the attached object still
    // listened to the first scope, its change to German would have made it 4.
    EXPECT_EQ(changed.size(), 3);

    // Leaving every scope is a change as well: the messages become null and the signal is emitted
    // once more.
    group.setParentItem(nullptr);
    EXPECT_EQ(attached.messages(), nullptr);
    EXPECT_EQ(changed.size(), 4);
}

TEST(LocalizationScope, ArabicPersianAndUrduWriteRightToLeft)
{
    // One scope serves both loops, so the step from ur to en also shows that the direction is
    // switched back and does not stick.
    LocalizationScope scope;
    for (const char* code : {"ar", "fa", "ur"}) {
        scope.setLocaleName(QString::fromLatin1(code));
        EXPECT_TRUE(scope.rightToLeft()) << code;
    }
    for (const char* code : {"en", "zh_SG", "ja", "hi", "th"}) {
        scope.setLocaleName(QString::fromLatin1(code));
        EXPECT_FALSE(scope.rightToLeft()) << code;
    }
}
