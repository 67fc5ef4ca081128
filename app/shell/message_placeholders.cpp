/*
 * Returns fixed values for the shell: a literal list of language codes, that same list turned into
 * locales, and one set of three strings.
 */
#include "shell/message_placeholders.h"

namespace quorval {

QStringList supportedLocaleCodes()
{
    return {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("bn"), QStringLiteral("de"),
            QStringLiteral("es"), QStringLiteral("fa"), QStringLiteral("fil"), QStringLiteral("fr"),
            QStringLiteral("hi"), QStringLiteral("id"), QStringLiteral("it"), QStringLiteral("ja"),
            QStringLiteral("jv"), QStringLiteral("km"), QStringLiteral("ko"), QStringLiteral("ms"),
            QStringLiteral("my"), QStringLiteral("pt"), QStringLiteral("ru"), QStringLiteral("ta"),
            QStringLiteral("te"), QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("ur"),
            QStringLiteral("vi"), QStringLiteral("zh"), QStringLiteral("zh_SG")};
}

QList<AppLocale> supportedLocales()
{
    QList<AppLocale> locales;
    // Order carries over, so the locale of "en" comes first and that of "zh_SG" last.
    for (const QString& code : supportedLocaleCodes())
        locales.push_back(localeFromCode(code));
    return locales;
}

// The locale is not looked at, so each call returns the same filled set.
std::optional<ShellMessages> shellMessagesFor(const AppLocale&)
{
    return ShellMessages{QStringLiteral("Quorval"), QStringLiteral("AUD"), QStringLiteral("USD")};
}

} // namespace quorval
