/*
 * Turns country names into two-letter codes, and codes into flag emoji or a country name in the
 * reader's language. Every name goes through toIsoCode first, which looks it up in a table built
 * once, on first use, from hand-written names and from the English territory names. A locale tag
 * is normalised and reduced to its language to choose a territory table, with English as the
 * fallback. Input that no table knows is not an error: it comes back as text, or as a white flag
 * from flagEmoji.
 */
#include "connection/dashboard/country_helper.h"

#include "l10n/territories/territory_locale.h"
#include "l10n/territories/territory_names.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <iterator>
#include <utility>

namespace quorval {

namespace {

// Names the backend is known to send, ahead of the territory names.
constexpr std::pair<const char16_t*, const char16_t*> kHandWritten[] = {
    {u"UNITED KINGDOM", u"GB"},
    {u"GREAT BRITAIN", u"GB"},
    {u"GERMANY", u"DE"},
    {u"FRANCE", u"FR"},
    {u"NETHERLANDS", u"NL"},
    {u"SWITZERLAND", u"CH"},
    {u"ITALY", u"IT"},
    {u"SPAIN", u"ES"},
    {u"SWEDEN", u"SE"},
    {u"NORWAY", u"NO"},
    {u"DENMARK", u"DK"},
    {u"FINLAND", u"FI"},
    {u"POLAND", u"PL"},
    {u"IRELAND", u"IE"},
    {u"BELGIUM", u"BE"},
    {u"AUSTRIA", u"AT"},
    {u"CZECH REPUBLIC", u"CZ"},
    {u"CZECHIA", u"CZ"},
    {u"PORTUGAL", u"PT"},
    {u"GREECE", u"GR"},
    {u"ROMANIA", u"RO"},
    {u"HUNGARY", u"HU"},
    {u"LUXEMBOURG", u"LU"},
    {u"UNITED STATES", u"US"},
    {u"UNITED STATES OF AMERICA", u"US"},
    {u"CANADA", u"CA"},
    {u"MEXICO", u"MX"},
    {u"BRAZIL", u"BR"},
    {u"ARGENTINA", u"AR"},
    {u"CHILE", u"CL"},
    {u"COLOMBIA", u"CO"},
    {u"PERU", u"PE"},
    {u"JAPAN", u"JP"},
    {u"SOUTH KOREA", u"KR"},
    {u"KOREA", u"KR"},
    {u"CHINA", u"CN"},
    {u"HONG KONG", u"HK"},
    {u"TAIWAN", u"TW"},
    {u"SINGAPORE", u"SG"},
    {u"MALAYSIA", u"MY"},
    {u"THAILAND", u"TH"},
    {u"VIETNAM", u"VN"},
    {u"PHILIPPINES", u"PH"},
    {u"INDONESIA", u"ID"},
    {u"INDIA", u"IN"},
    {u"PAKISTAN", u"PK"},
    {u"BANGLADESH", u"BD"},
    {u"AUSTRALIA", u"AU"},
    {u"NEW ZEALAND", u"NZ"},
    {u"UNITED ARAB EMIRATES", u"AE"},
    {u"UAE", u"AE"},
    {u"SAUDI ARABIA", u"SA"},
    {u"ISRAEL", u"IL"},
    {u"TURKEY", u"TR"},
    {u"TÜRKIYE", u"TR"},
    {u"EGYPT", u"EG"},
    {u"SOUTH AFRICA", u"ZA"},
    {u"NIGERIA", u"NG"},
    {u"KENYA", u"KE"},
    {u"MOROCCO", u"MA"},
    {u"RUSSIA", u"RU"},
    {u"UKRAINE", u"UA"},
    {u"KAZAKHSTAN", u"KZ"},
};

// Every other code under its English territory name in upper case, in code
// order; the code is read back from the English table.
constexpr const char16_t* kTerritoryKeys[] = {
    u"ANDORRA",
    u"AFGHANISTAN",
    u"ANTIGUA & BARBUDA",
    u"ANGUILLA",
    u"ALBANIA",
    u"ARMENIA",
    u"ANGOLA",
    u"ANTARCTICA",
    u"AMERICAN SAMOA",
    u"ARUBA",
    u"ÅLAND ISLANDS",
    u"AZERBAIJAN",
    u"BOSNIA & HERZEGOVINA",
    u"BARBADOS",
    u"BURKINA FASO",
    u"BULGARIA",
    u"BAHRAIN",
    u"BURUNDI",
    u"BENIN",
    u"ST. BARTHÉLEMY",
    u"BERMUDA",
    u"BRUNEI",
    u"BOLIVIA",
    u"CARIBBEAN NETHERLANDS",
    u"BAHAMAS",
    u"BHUTAN",
    u"BOUVET ISLAND",
    u"BOTSWANA",
    u"BELARUS",
    u"BELIZE",
    u"COCOS (KEELING) ISLANDS",
    u"CONGO - KINSHASA",
    u"CENTRAL AFRICAN REPUBLIC",
    u"CONGO - BRAZZAVILLE",
    u"CÔTE D’IVOIRE",
    u"COOK ISLANDS",
    u"CAMEROON",
    u"COSTA RICA",
    u"CUBA",
    u"CAPE VERDE",
    u"CURAÇAO",
    u"CHRISTMAS ISLAND",
    u"CYPRUS",
    u"DJIBOUTI",
    u"DOMINICA",
    u"DOMINICAN REPUBLIC",
    u"ALGERIA",
    u"ECUADOR",
    u"ESTONIA",
    u"WESTERN SAHARA",
    u"ERITREA",
    u"ETHIOPIA",
    u"FIJI",
    u"FALKLAND ISLANDS",
    u"MICRONESIA",
    u"FAROE ISLANDS",
    u"GABON",
    u"GRENADA",
    u"GEORGIA",
    u"FRENCH GUIANA",
    u"GUERNSEY",
    u"GHANA",
    u"GIBRALTAR",
    u"GREENLAND",
    u"GAMBIA",
    u"GUINEA",
    u"GUADELOUPE",
    u"EQUATORIAL GUINEA",
    u"SOUTH GEORGIA & SOUTH SANDWICH ISLANDS",
    u"GUATEMALA",
    u"GUAM",
    u"GUINEA-BISSAU",
    u"GUYANA",
    u"HONG KONG SAR CHINA",
    u"HEARD & MCDONALD ISLANDS",
    u"HONDURAS",
    u"CROATIA",
    u"HAITI",
    u"ISLE OF MAN",
    u"BRITISH INDIAN OCEAN TERRITORY",
    u"IRAQ",
    u"IRAN",
    u"ICELAND",
    u"JERSEY",
    u"JAMAICA",
    u"JORDAN",
    u"KYRGYZSTAN",
    u"CAMBODIA",
    u"KIRIBATI",
    u"COMOROS",
    u"ST. KITTS & NEVIS",
    u"NORTH KOREA",
    u"KUWAIT",
    u"CAYMAN ISLANDS",
    u"LAOS",
    u"LEBANON",
    u"ST. LUCIA",
    u"LIECHTENSTEIN",
    u"SRI LANKA",
    u"LIBERIA",
    u"LESOTHO",
    u"LITHUANIA",
    u"LATVIA",
    u"LIBYA",
    u"MONACO",
    u"MOLDOVA",
    u"MONTENEGRO",
    u"ST. MARTIN",
    u"MADAGASCAR",
    u"MARSHALL ISLANDS",
    u"NORTH MACEDONIA",
    u"MALI",
    u"MYANMAR (BURMA)",
    u"MONGOLIA",
    u"MACAO SAR CHINA",
    u"NORTHERN MARIANA ISLANDS",
    u"MARTINIQUE",
    u"MAURITANIA",
    u"MONTSERRAT",
    u"MALTA",
    u"MAURITIUS",
    u"MALDIVES",
    u"MALAWI",
    u"MOZAMBIQUE",
    u"NAMIBIA",
    u"NEW CALEDONIA",
    u"NIGER",
    u"NORFOLK ISLAND",
    u"NICARAGUA",
    u"NEPAL",
    u"NAURU",
    u"NIUE",
    u"OMAN",
    u"PANAMA",
    u"FRENCH POLYNESIA",
    u"PAPUA NEW GUINEA",
    u"ST. PIERRE & MIQUELON",
    u"PITCAIRN ISLANDS",
    u"PUERTO RICO",
    u"PALESTINIAN TERRITORIES",
    u"PALAU",
    u"PARAGUAY",
    u"QATAR",
    u"RÉUNION",
    u"SERBIA",
    u"RWANDA",
    u"SOLOMON ISLANDS",
    u"SEYCHELLES",
    u"SUDAN",
    u"ST. HELENA",
    u"SLOVENIA",
    u"SVALBARD & JAN MAYEN",
    u"SLOVAKIA",
    u"SIERRA LEONE",
    u"SAN MARINO",
    u"SENEGAL",
    u"SOMALIA",
    u"SURINAME",
    u"SOUTH SUDAN",
    u"SÃO TOMÉ & PRÍNCIPE",
    u"EL SALVADOR",
    u"SINT MAARTEN",
    u"SYRIA",
    u"ESWATINI",
    u"TURKS & CAICOS ISLANDS",
    u"CHAD",
    u"FRENCH SOUTHERN TERRITORIES",
    u"TOGO",
    u"TAJIKISTAN",
    u"TOKELAU",
    u"TIMOR-LESTE",
    u"TURKMENISTAN",
    u"TUNISIA",
    u"TONGA",
    u"TRINIDAD & TOBAGO",
    u"TUVALU",
    u"TANZANIA",
    u"UGANDA",
    u"U.S. OUTLYING ISLANDS",
    u"URUGUAY",
    u"UZBEKISTAN",
    u"VATICAN CITY",
    u"ST. VINCENT & GRENADINES",
    u"VENEZUELA",
    u"BRITISH VIRGIN ISLANDS",
    u"U.S. VIRGIN ISLANDS",
    u"VANUATU",
    u"WALLIS & FUTUNA",
    u"SAMOA",
    u"YEMEN",
    u"MAYOTTE",
    u"ZAMBIA",
    u"ZIMBABWE",
};

// `codes` maps an upper-case name to its code, so look-ups must upper-case first. `distinct` holds
// the values of `codes` once each and answers whether a code is known without a search through all
// values.
struct CountryTable {
    QHash<QString, QString> codes;
    QSet<QString> distinct;
};

// The table is built on the first call and only read afterwards; C++ runs the initialiser of a
// function-local static once even when threads race to it.
const CountryTable& countryTable()
{
    static const CountryTable table = [] {
        CountryTable made;
        // These go in first because the loop over kTerritoryKeys skips a name that is already
        // present, so a hand-written code wins.
        for (const auto& [name, code] : kHandWritten)
            made.codes.insert(QString::fromUtf16(name), QString::fromUtf16(code));
        // The English table turned round, from upper-case name to code. Keys that are not two
        // characters long or do not start with a letter are left out, so they can never become a
        // country code here.
        QHash<QString, QString> englishCodes;
        for (const auto& [code, entry] : TerritoryLocale::english.territories().entries()) {
            if (code.size() == 2 && code.at(0).isLetter())
                englishCodes.insert(entry.name().toUpper(), code);
        }
        // A key counts only if it equals the upper-cased English name exactly, including "&",
        // accents and the curly apostrophe in "CÔTE D’IVOIRE". A key without a match is dropped
        // silently, and its code is then missing from `distinct` unless another name brings it in.
        for (const char16_t* key : kTerritoryKeys) {
            const QString name = QString::fromUtf16(key);
            const QString code = englishCodes.value(name);
            if (!code.isEmpty() && !made.codes.contains(name))
                made.codes.insert(name, code);
        }
        // Iterating a QHash yields its values, here the codes. "UNITED KINGDOM" and "GREAT
        // BRITAIN" both give "GB", which the set keeps once.
        for (const QString& code : std::as_const(made.codes))
            made.distinct.insert(code);
        return made;
    }();
    return table;
}

// " zh_Hans_CN " becomes "zh-hans-cn". The comparisons with language and region codes below rely
// on this lower-case, dash-separated form.
QString normalisedTag(const QString& tag)
{
    return tag.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

// Expects a tag from normalisedTag. "hans" anywhere decides at once, so "zh-hans-hk" is
// simplified; otherwise the region must follow "zh" directly. "zh-hant-cn" and a bare "zh"
// therefore both answer false.
bool isSimplifiedChineseTag(const QString& tag)
{
    if (tag.contains(QLatin1String("hans")))
        return true;
    for (const char* region : {"zh-sg", "zh-cn", "zh-my"}) {
        // The dash is part of the prefix test so that the region matches as a whole subtag:
        // "zh-cn-x" passes, "zh-cnx" does not.
        const QString exact = QLatin1String(region);
        if (tag == exact || tag.startsWith(exact + QLatin1Char('-')))
            return true;
    }
    return false;
}

// Takes a lower-case primary language and gives null for one without a table. Chinese is absent on
// purpose of the look-up: territoriesFor settles it beforehand, since the language alone cannot
// tell the two scripts apart.
const TerritoryLocale* localeForLanguage(const QString& language)
{
    static const QHash<QString, const TerritoryLocale*> byCode = {
        {QStringLiteral("ar"), &TerritoryLocale::arabic},
        {QStringLiteral("bn"), &TerritoryLocale::bengali},
        {QStringLiteral("de"), &TerritoryLocale::german},
        {QStringLiteral("en"), &TerritoryLocale::english},
        {QStringLiteral("es"), &TerritoryLocale::spanish},
        {QStringLiteral("fa"), &TerritoryLocale::persian},
        {QStringLiteral("fil"), &TerritoryLocale::filipino},
        {QStringLiteral("fr"), &TerritoryLocale::french},
        {QStringLiteral("hi"), &TerritoryLocale::hindi},
        {QStringLiteral("id"), &TerritoryLocale::indonesian},
        {QStringLiteral("it"), &TerritoryLocale::italian},
        {QStringLiteral("ja"), &TerritoryLocale::japanese},
        {QStringLiteral("jv"), &TerritoryLocale::javanese},
        {QStringLiteral("km"), &TerritoryLocale::khmer},
        {QStringLiteral("ko"), &TerritoryLocale::korean},
        {QStringLiteral("ms"), &TerritoryLocale::malay},
        {QStringLiteral("my"), &TerritoryLocale::burmese},
        {QStringLiteral("pt"), &TerritoryLocale::portuguese},
        {QStringLiteral("ru"), &TerritoryLocale::russian},
        {QStringLiteral("ta"), &TerritoryLocale::tamil},
        {QStringLiteral("te"), &TerritoryLocale::telugu},
        {QStringLiteral("th"), &TerritoryLocale::thai},
        {QStringLiteral("tr"), &TerritoryLocale::turkish},
        {QStringLiteral("ur"), &TerritoryLocale::urdu},
        {QStringLiteral("vi"), &TerritoryLocale::vietnamese},
    };
    return byCode.value(language, nullptr);
}

// A missing entry, a missing short name and an empty one all count as none, so the caller can move
// on to its next choice.
std::optional<QString> shortNameIn(const TerritoryNames& table, const QString& code)
{
    const TerritoryName* entry = table.lookup(code);
    if (entry && entry->shortName() && !entry->shortName()->isEmpty())
        return entry->shortName();
    return std::nullopt;
}

} // namespace

// " Germany " becomes "GERMANY" and then "DE". A key that is not in the table is returned trimmed
// and in upper case, which lets "de" pass as "DE" but also gives "ATLANTIS" for "Atlantis":
// callers must check the result before treating it as a code.
QString CountryHelper::toIsoCode(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    // "UK" already looks like a code; without this step flagEmoji would build a pair from U and K
    // instead of G and B.
    if (key == QLatin1String("UK"))
        return QStringLiteral("GB");
    return countryTable().codes.value(key, key);
}

QString CountryHelper::flagEmoji(const QString& name)
{
    const QString code = toIsoCode(name);
    // Only A to Z may pass, because the shift below reaches the regional indicator symbols from
    // these letters alone. The country itself is not checked: any two such letters give a pair.
    const bool twoLetters = code.size() == 2 && code.at(0) >= QLatin1Char('A') && code.at(0) <= QLatin1Char('Z')
        && code.at(1) >= QLatin1Char('A') && code.at(1) <= QLatin1Char('Z');
    if (!twoLetters)
        return QString::fromUtf16(u"\U0001F3F3\uFE0F");
    // Moves "A" (65) to U+1F1E6 (127462), the first regional indicator. For "GB", 71 and 66 become
    // 127468 and 127463, which fonts with flag support draw as one flag.
    const char32_t flag[] = {char32_t(code.at(0).unicode()) + 127397, char32_t(code.at(1).unicode()) + 127397};
    return QString::fromUcs4(flag, 2);
}

QString CountryHelper::primaryLanguage(const QString& localeTag)
{
    return normalisedTag(localeTag).section(QLatin1Char('-'), 0, 0);
}

// Joins language, script and territory in that order, leaving out an unspecified script or
// territory, for example "zh-Hant-TW".
QString CountryHelper::localeTag(const QLocale& locale)
{
    QStringList parts {QLocale::languageToCode(locale.language())};
    if (locale.script() != QLocale::AnyScript)
        parts << QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        parts << QLocale::territoryToCode(locale.territory());
    return parts.join(QLatin1Char('-'));
}

// Only Chinese needs the whole tag: "zh-cn" gets the simplified table, while "zh-tw" and plain
// "zh" get the traditional one. Elsewhere the region is ignored, so "pt-BR" and "pt-PT" share a
// table, and a language without one, such as "sv", gets English.
const TerritoryNames& CountryHelper::territoriesFor(const QString& localeTag)
{
    const QString language = primaryLanguage(localeTag);
    if (language == QLatin1String("zh")) {
        return isSimplifiedChineseTag(normalisedTag(localeTag)) ? TerritoryLocale::simplifiedChinese.territories()
                                                                : TerritoryLocale::traditionalChinese.territories();
    }
    const TerritoryLocale* locale = localeForLanguage(language);
    return (locale ? *locale : TerritoryLocale::english).territories();
}

QString CountryHelper::localizedCountryName(const QString& name, const QString& localeTag)
{
    const QString code = toIsoCode(name);
    // An unknown name goes back exactly as it came, not in the trimmed upper-case form that
    // toIsoCode made of it.
    if (!countryTable().distinct.contains(code))
        return name;
    const TerritoryNames& chosen = territoriesFor(localeTag);
    const TerritoryNames& english = TerritoryLocale::english.territories();
    // For these two codes a short name is preferred, and the English short name comes even before
    // the full name in the chosen language. The full names below serve only when neither table has
    // a short one.
    if (code == QLatin1String("HK") || code == QLatin1String("MO")) {
        if (auto shortName = shortNameIn(chosen, code))
            return *shortName;
        if (auto shortName = shortNameIn(english, code))
            return *shortName;
    }
    if (const TerritoryName* entry = chosen.lookup(code))
        return entry->name();
    if (const TerritoryName* entry = english.lookup(code))
        return entry->name();
    return name;
}

// Counts names, so a country with several spellings counts several times; the "UK" alias is
// handled outside the table and is not included.
std::size_t CountryHelper::countryTableSize()
{
    return std::size_t(countryTable().codes.size());
}

// Counts each code once however many names lead to it, so it can never exceed countryTableSize.
std::size_t CountryHelper::countryCodeCount()
{
    return std::size_t(countryTable().distinct.size());
}

} // namespace quorval
