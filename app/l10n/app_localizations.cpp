/*
 * Turns a locale into a new message set and finds the set in force for a view. The delegate's
 * supports compares the language with supportedLanguageCodes(), and its load passes the locale to
 * forLocale, which picks a variant code for createVariant to look up in languageMessages. Ask
 * supports first, since forLocale throws for a language outside the list.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/language_messages.h"
#include "l10n/language_names.h"
#include "l10n/localization_scope.h"

#include <QStringList>

namespace quorval {

namespace {

std::unique_ptr<AppLocalizations> createVariant(const QString& code)
{
    for (const LanguageVariant& variant : languageMessages) {
        if (code == QLatin1String(variant.code))
            return variant.create();
    }
    // Reached when a code has no row in languageMessages. forLocale returns this null instead of
    // throwing, so the table must cover supportedLanguageCodes() and zh_SG.
    return nullptr;
}

} // namespace

AppLocalizations::AppLocalizations(QString localeCode)
    : localeCode_(std::move(localeCode))
{
}

AppLocalizations::~AppLocalizations() = default;

AppLocalizations* AppLocalizations::forContext(const QObject* view)
{
    // Null has two causes: no scope at or above the view, or a scope whose locale has no message
    // set.
    const LocalizationScope* scope = LocalizationScope::nearest(view);
    return scope ? scope->messages() : nullptr;
}

std::unique_ptr<AppLocalizations> AppLocalizations::forLocale(const AppLocale& locale)
{
    // The country decides only here: Singapore's Chinese is the Simplified
    // variant; the root view's resolution sends every Simplified locale here.
    // AppLocale holds its codes with deprecated ones already replaced.
    if (locale.languageCode() == QLatin1String("zh") && locale.countryCode() == QLatin1String("SG"))
        return createVariant(QStringLiteral("zh_SG"));
    // The 26 language codes in the lookup's order; "zh" is Traditional.
    for (const QString& code : supportedLanguageCodes()) {
        // Script and country are ignored here: "fr" with country CA gets the "fr" set.
        if (locale.languageCode() == code)
            return createVariant(code);
    }
    throw UnsupportedLocaleError(locale);
}

const AppLocalizationsDelegate& AppLocalizations::delegate()
{
    static const AppLocalizationsDelegate kDelegate;
    return kDelegate;
}

QString unsupportedLocaleMessage(const AppLocale& locale)
{
    // Empty codes are left out, so no stray underscore appears: zh, Hans and SG give "zh_Hans_SG",
    // zh and SG give "zh_SG".
    QStringList parts {locale.languageCode()};
    if (!locale.scriptCode().isEmpty())
        parts.push_back(locale.scriptCode());
    if (!locale.countryCode().isEmpty())
        parts.push_back(locale.countryCode());
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"")
        + parts.join(QLatin1Char('_'))
        + QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                         "Please report it with a reproducible sample and the configuration of the tool "
                         "that generated the message tables.");
}

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale& locale)
    : std::runtime_error(unsupportedLocaleMessage(locale).toStdString())
{
}

bool AppLocalizationsDelegate::supports(const AppLocale& locale) const
{
    return supportedLanguageCodes().contains(canonicalLanguageCode(locale.languageCode()));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return AppLocalizations::forLocale(locale);
}

bool AppLocalizationsDelegate::needsReload(const AppLocalizationsDelegate&) const
{
    // A delegate has no fields, so two of them cannot differ in what they load.
    return false;
}

} // namespace quorval
