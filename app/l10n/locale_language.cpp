/*
 * Copies the interface language into a string the caller owns and reports whether that string
 * changed.
 */
#include "l10n/locale_language.h"

#include "l10n/localization_scope.h"

namespace quorval {

bool recordLocaleLanguage(const AppLocale& current, QString& languageCode)
{
    const QString language = canonicalLanguageCode(current.languageCode());
    // English leaves the stored code alone: with "fr" stored, a switch to "en" keeps "fr".
    if (language == QLatin1String("en") || language == languageCode)
        return false;
    languageCode = language;
    return true;
}

bool recordLocaleLanguage(const QObject* view, QString& languageCode)
{
    const LocalizationScope* scope = LocalizationScope::nearest(view);
    return scope && recordLocaleLanguage(scope->locale(), languageCode);
}

} // namespace quorval
