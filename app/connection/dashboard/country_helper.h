#pragma once

// Country names as the backend sends them (an English name or a two-letter
// code) turned into ISO 3166-1 alpha-2 codes, flags and names in the
// user's language.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstddef>

class QLocale;

namespace quorval {

class TerritoryNames;

class CountryHelper {
public:
    CountryHelper() = delete;

    static QString toIsoCode(const QString& name);
    // The regional-indicator pair of the code, or the white flag.
    static QString flagEmoji(const QString& name);
    static QString localizedCountryName(const QString& name, const QString& localeTag);
    static QString primaryLanguage(const QString& localeTag);
    static QString localeTag(const QLocale& locale);

    // The table behind toIsoCode: its number of names and of codes.
    static std::size_t countryTableSize();
    static std::size_t countryCodeCount();
    // The territory table chosen for a locale tag.
    static const TerritoryNames& territoriesFor(const QString& localeTag);
};

// The helpers for the views.
class CountryHelperQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CountryHelper)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString flagEmoji(const QString& name) { return CountryHelper::flagEmoji(name); }
    Q_INVOKABLE static QString localizedCountryName(const QString& name, const QString& localeTag)
    {
        return CountryHelper::localizedCountryName(name, localeTag);
    }
};

} // namespace quorval
