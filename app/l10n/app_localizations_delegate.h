#pragma once

#include "core/app_locale.h"
#include "l10n/app_localizations.h"

#include <memory>
#include <stdexcept>

namespace quorval {

// A locale for which no message set exists. Only a direct call of
// AppLocalizations::forLocale meets it: the scope asks `supports` first.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const AppLocale& locale);
};

// The text of UnsupportedLocaleError, with the locale written as its
// language, script and country codes joined by "_".
QString unsupportedLocaleMessage(const AppLocale& locale);

// What the localisation scope asks for the app's message sets.
class AppLocalizationsDelegate {
public:
    // True when the language (deprecated codes replaced) has a message set;
    // script and country are not looked at.
    bool supports(const AppLocale& locale) const;
    // The message set, at once: no view ever waits for its texts.
    std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;
    // A new delegate never causes a reload.
    bool needsReload(const AppLocalizationsDelegate& previous) const;
};

} // namespace quorval
