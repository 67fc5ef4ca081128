/*
 * Keeps two hand-written lists of language codes and derives the rest from them. The table in
 * entries() pairs 27 codes with native names, and its order carries through codes() and
 * supportedLocaleCodes() to supportedLocales(). supportedLanguageCodes() is a separate list of 26
 * bare languages; it has no zh_SG because it is compared with a locale's language code alone. A
 * new language therefore has to go into both.
 */
#include "l10n/language_names.h"

namespace quorval {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

const std::array<LanguageNames::Entry, 27>& LanguageNames::entries()
{
    // Names are written as UTF-8 bytes, so they do not depend on the encoding of the source file.
    // The break before "ais" is needed: a hex escape takes in every hex digit that follows, so the
    // "a" would become part of it. With the size fixed at 27, an extra row does not compile, but a
    // missing one leaves an empty entry at the end.
    static constexpr std::array<Entry, 27> kEntries {{
        {"en", "English"},
        {"fil", "Filipino"},
        {"fr",
            "Fran\xc3\xa7"
            "ais"},
        {"de", "Deutsch"},
        {"id", "Bahasa Indonesia"},
        {"it", "Italiano"},
        {"jv", "Basa Jawa"},
        {"ms", "Bahasa Melayu"},
        {"pt", "Portugu\xc3\xaas"},
        {"es", "Espa\xc3\xb1ol"},
        {"tr",
            "T\xc3\xbcrk\xc3\xa7"
            "e"},
        {"vi", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t"},
        {"zh", "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87"},
        {"zh_SG", "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87(\xe6\x96\xb0\xe5\x8a\xa0\xe5\x9d\xa1)"},
        {"bn", "\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\x82\xe0\xa6\xb2\xe0\xa6\xbe"},
        {"my", "\xe1\x80\x99\xe1\x80\xbc\xe1\x80\x94\xe1\x80\xba\xe1\x80\x99\xe1\x80\xac"},
        {"km",
            "\xe1\x9e\x97\xe1\x9e\xb6\xe1\x9e\x9f\xe1\x9e\xb6\xe1\x9e\x81\xe1\x9f\x92\xe1\x9e\x98\xe1\x9f\x82\xe1\x9e"
            "\x9a"},
        {"hi", "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80"},
        {"ja", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"ko", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4"},
        {"ru", "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9"},
        {"ta", "\xe0\xae\xa4\xe0\xae\xae\xe0\xae\xbf\xe0\xae\xb4\xe0\xaf\x8d"},
        {"te", "\xe0\xb0\xa4\xe0\xb1\x86\xe0\xb0\xb2\xe0\xb1\x81\xe0\xb0\x97\xe0\xb1\x81"},
        {"th", "\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2"},
        {"ar", "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9"},
        {"fa", "\xd9\x81\xd8\xa7\xd8\xb1\xd8\xb3\xdb\x8c"},
        {"ur", "\xd8\xa7\xd8\xb1\xd8\xaf\xd9\x88"},
    }};
    return kEntries;
}

QStringList LanguageNames::codes()
{
    QStringList codes;
    for (const Entry& entry : entries())
        codes.push_back(fromUtf8(entry.code));
    return codes;
}

QString LanguageNames::nativeName(const QString& code)
{
    for (const Entry& entry : entries()) {
        // The match is exact and case-sensitive: "zh_SG" is found, "zh_sg" is not.
        if (code == fromUtf8(entry.code))
            return fromUtf8(entry.nativeName);
    }
    return {};
}

const QStringList& supportedLanguageCodes()
{
    // Built at the first call and kept until the process ends, so callers may hold the reference.
    static const QStringList kCodes = {
        QStringLiteral("ar"),
        QStringLiteral("bn"),
        QStringLiteral("de"),
        QStringLiteral("en"),
        QStringLiteral("es"),
        QStringLiteral("fa"),
        QStringLiteral("fil"),
        QStringLiteral("fr"),
        QStringLiteral("hi"),
        QStringLiteral("id"),
        QStringLiteral("it"),
        QStringLiteral("ja"),
        QStringLiteral("jv"),
        QStringLiteral("km"),
        QStringLiteral("ko"),
        QStringLiteral("ms"),
        QStringLiteral("my"),
        QStringLiteral("pt"),
        QStringLiteral("ru"),
        QStringLiteral("ta"),
        QStringLiteral("te"),
        QStringLiteral("th"),
        QStringLiteral("tr"),
        QStringLiteral("ur"),
        QStringLiteral("vi"),
        QStringLiteral("zh"),
    };
    return kCodes;
}

QStringList supportedLocaleCodes()
{
    return LanguageNames::codes();
}

QList<AppLocale> supportedLocales()
{
    QList<AppLocale> locales;
    // Walks the 27 table codes, not the 26 languages, so zh and zh_SG each get a locale.
    for (const QString& code : supportedLocaleCodes())
        locales.push_back(localeFromCode(code));
    return locales;
}

} // namespace quorval
