#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorval {

// A locale as the app handles it: language, optional script and country,
// with deprecated codes replaced by their current ones ("iw" is "he",
// region "BU" is "MM").
class AppLocale {
public:
    AppLocale() = default;
    explicit AppLocale(const QString& language, const QString& country = {}, const QString& script = {});

    const QString& languageCode() const { return language_; }
    const QString& countryCode() const { return country_; }
    const QString& scriptCode() const { return script_; }

    // The language alone, or language, "_" and country.
    QString code() const;

    bool operator==(const AppLocale&) const = default;

private:
    QString language_;
    QString country_;
    QString script_;
};

QString canonicalLanguageCode(const QString& code);
QString canonicalCountryCode(const QString& code);

// "en" gives language "en"; "zh_SG" gives language "zh" and country "SG".
AppLocale localeFromCode(const QString& code);

// The stored language: the first part of the text split at "_" is the
// language, the second (when there is one) the region, the rest is ignored.
// Not validated: an unknown code stays as it is.
AppLocale parseStoredLocale(const QString& text);

// The app's own rule for Chinese: Simplified ("zh_SG") for script Hans or
// country CN, SG or MY, else Traditional ("zh"); none for every other
// language, which the standard matching then decides.
std::optional<AppLocale> resolveAppLocale(const std::optional<AppLocale>& locale);

// The standard matching: language and country first, then the language
// alone; anything else gives the first supported locale.
AppLocale matchSupportedLocale(const AppLocale& locale, const QList<AppLocale>& supported);

// resolveAppLocale, and the standard matching where it gives none.
AppLocale resolveActiveLocale(const std::optional<AppLocale>& locale, const QList<AppLocale>& supported);

// The platform's current preferred locale.
AppLocale platformLocale();

} // namespace quorval
