/*
 * Turns platform settings and stored codes into locales and picks the one the app runs in. Codes
 * are made canonical when a locale is built, so later comparisons see only current ones. Chinese
 * is decided first, by script and country, and its result is used without consulting the supported
 * list; other languages go through that list.
 */
#include "core/app_locale.h"

#include <QLocale>
#include <QStringList>

namespace quorval {

namespace {

struct Replacement {
    const char* deprecated;
    const char* current;
};

// Deprecated codes still found in platform settings and old stored values.
constexpr Replacement kLanguageReplacements[] = {
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
};
constexpr Replacement kCountryReplacements[] = {
    {"BU", "MM"},
    {"DD", "DE"},
    {"FX", "FR"},
    {"TP", "TL"},
    {"YD", "YE"},
    {"ZR", "CD"},
};

// Matches the exact case only, and returns a code that is not in the table unchanged.
template <std::size_t N> QString replaceDeprecated(const QString& code, const Replacement (&table)[N])
{
    for (const Replacement& entry : table) {
        if (code == QLatin1String(entry.deprecated))
            return QString::fromLatin1(entry.current);
    }
    return code;
}

} // namespace

// Replacing codes here makes a stored "iw" equal to a supported "he". The script is kept as given.
AppLocale::AppLocale(const QString& language, const QString& country, const QString& script)
    : language_(canonicalLanguageCode(language))
    , country_(canonicalCountryCode(country))
    , script_(script)
{
}

QString AppLocale::code() const
{
    return country_.isEmpty() ? language_ : language_ + QLatin1Char('_') + country_;
}

QString canonicalLanguageCode(const QString& code)
{
    return replaceDeprecated(code, kLanguageReplacements);
}

QString canonicalCountryCode(const QString& code)
{
    return replaceDeprecated(code, kCountryReplacements);
}

// Splitting yields at least one part even for empty text, so parts[0] is there in both branches.
AppLocale localeFromCode(const QString& code)
{
    const QStringList parts = code.split(QLatin1Char('_'));
    return parts.size() == 1 ? AppLocale(parts[0]) : AppLocale(parts[0], parts[1]);
}

AppLocale parseStoredLocale(const QString& text)
{
    return localeFromCode(text);
}

// No value means the language is not Chinese and the caller has to match it.
std::optional<AppLocale> resolveAppLocale(const std::optional<AppLocale>& locale)
{
    if (!locale || locale->languageCode() != QLatin1String("zh"))
        return std::nullopt;
    const AppLocale simplified(QStringLiteral("zh"), QStringLiteral("SG"));
    // The script is tested before the country, so "zh" with Hans and TW still becomes zh_SG.
    if (locale->scriptCode().toLower() == QLatin1String("hans"))
        return simplified;
    const QString country = locale->countryCode().toUpper();
    if (country == QLatin1String("CN") || country == QLatin1String("SG") || country == QLatin1String("MY"))
        return simplified;
    return AppLocale(QStringLiteral("zh"));
}

// An exact match anywhere in the list beats an earlier one by language alone. With en and pt_BR
// supported, pt_PT gets pt_BR and fr gets en, the first entry.
AppLocale matchSupportedLocale(const AppLocale& locale, const QList<AppLocale>& supported)
{
    if (supported.isEmpty())
        return AppLocale(QStringLiteral("en"));
    for (const AppLocale& candidate : supported) {
        if (candidate.languageCode() == locale.languageCode() && candidate.countryCode() == locale.countryCode())
            return candidate;
    }
    for (const AppLocale& candidate : supported) {
        if (candidate.languageCode() == locale.languageCode())
            return candidate;
    }
    return supported.first();
}

AppLocale resolveActiveLocale(const std::optional<AppLocale>& locale, const QList<AppLocale>& supported)
{
    if (auto resolved = resolveAppLocale(locale))
        return *resolved;
    return matchSupportedLocale(locale.value_or(AppLocale()), supported);
}

AppLocale platformLocale()
{
    // The first of the user's interface languages, as BCP 47 ("zh-Hant-TW",
    // "pt-BR"); Qt's own locale fills in a likely script and country, which
    // would turn a bare "zh" into Simplified Chinese.
    const QStringList languages = QLocale::system().uiLanguages();
    const QString first = languages.isEmpty() ? QLocale::system().name() : languages.first();
    // The fallback name joins its parts with an underscore, so both forms are brought to hyphens
    // before splitting.
    const QStringList parts = QString(first).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    QString language = parts.value(0).toLower();
    QString script;
    QString country;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Parts are told apart by length: "zh-Hant-TW" gives script Hant and country TW. A script
        // counts only ahead of the country, and parts of other lengths are passed over.
        if (part.size() == 4 && script.isEmpty() && country.isEmpty())
            script = part;
        else if ((part.size() == 2 || part.size() == 3) && country.isEmpty())
            country = part.toUpper();
    }
    return AppLocale(language, country, script);
}

} // namespace quorval
