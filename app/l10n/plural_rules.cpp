/*
 * Picks which form of a plural message to show for a count. choosePluralForm tries the exact-count
 * forms, then asks pluralCategory, which reduces the locale code to its language, fetches that
 * language's ICU rules and maps the keyword they select to an enum value. The parsed rules sit in
 * a per-thread cache, the one piece of shared state. An ICU failure on the way ends in the other
 * category, so callers get no error signal.
 */
#include "l10n/plural_rules.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>
#include <string>

namespace quorval {

namespace {

// The rules of the language part of the code: "zh_SG" takes those of "zh".
std::string rulesLanguage(const QString& localeCode)
{
    return localeCode.section(QLatin1Char('_'), 0, 0).toStdString();
}

// Rules are parsed once per language and thread; message sets live on the
// UI event loop, so in practice once per language.
const icu::PluralRules* rulesFor(const std::string& language)
{
    // The map owns the rules, so the returned raw pointer stays good until the thread ends; later
    // insertions don't move them. Being thread-local, it needs no lock.
    thread_local std::map<std::string, std::unique_ptr<icu::PluralRules>> cache;
    auto found = cache.find(language);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
        // A failure is cached as null too, so a language that failed once isn't tried again on
        // this thread; pluralCategory turns the null into other.
        if (U_FAILURE(status))
            rules.reset();
        found = cache.emplace(language, std::move(rules)).first;
    }
    return found->second.get();
}

PluralCategory categoryOf(const icu::UnicodeString& keyword)
{
    struct Entry {
        const char16_t* keyword;
        PluralCategory category;
    };
    static constexpr Entry kEntries[] = {
        {u"zero", PluralCategory::zero},
        {u"one", PluralCategory::one},
        {u"two", PluralCategory::two},
        {u"few", PluralCategory::few},
        {u"many", PluralCategory::many},
    };
    for (const Entry& entry : kEntries) {
        if (keyword == icu::UnicodeString(entry.keyword))
            return entry.category;
    }
    // Reached by the keyword "other" as well as by one the table doesn't list.
    return PluralCategory::other;
}

PluralForm formOf(PluralCategory category)
{
    switch (category) {
    case PluralCategory::zero:
        return PluralForm::zero;
    case PluralCategory::one:
        return PluralForm::one;
    case PluralCategory::two:
        return PluralForm::two;
    case PluralCategory::few:
        return PluralForm::few;
    case PluralCategory::many:
        return PluralForm::many;
    case PluralCategory::other:
        break;
    }
    return PluralForm::other;
}

} // namespace

PluralCategory pluralCategory(const QString& localeCode, qint64 count)
{
    const icu::PluralRules* rules = rulesFor(rulesLanguage(localeCode));
    if (!rules)
        return PluralCategory::other;
    // Through an exact decimal rather than a double, so that counts beyond
    // 2^53 keep their last digits, which the rules look at.
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber number
        = icu::number::NumberFormatter::withLocale(icu::Locale::getRoot()).formatInt(count, status);
    if (U_FAILURE(status))
        return PluralCategory::other;
    const icu::UnicodeString keyword = rules->select(number, status);
    return U_FAILURE(status) ? PluralCategory::other : categoryOf(keyword);
}

PluralForm choosePluralForm(const QString& localeCode, qint64 count, PluralFormSet available)
{
    // Exact forms win over the category: with exact1 and one both available, an English count of 1
    // shows exact1.
    if (count == 0 && available.contains(PluralForm::exact0))
        return PluralForm::exact0;
    if (count == 1 && available.contains(PluralForm::exact1))
        return PluralForm::exact1;
    if (count == 2 && available.contains(PluralForm::exact2))
        return PluralForm::exact2;
    const PluralForm form = formOf(pluralCategory(localeCode, count));
    if (available.contains(form))
        return form;
    if (form == PluralForm::two && available.contains(PluralForm::few))
        return PluralForm::few;
    // Returned without asking `available`, so a message needs an other form whatever else it has.
    return PluralForm::other;
}

} // namespace quorval
