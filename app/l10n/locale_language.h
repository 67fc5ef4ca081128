#pragma once

#include "core/app_locale.h"

#include <QString>

class QObject;

namespace quorval {

// Keeps the interface language a screen's state holds (`languageCode`) in
// step with the locale of the localisation scope: run at the screen's first
// build and after each change of the app's locale. English is never
// recorded; Simplified Chinese records "zh". True when it stored a code.
bool recordLocaleLanguage(const AppLocale& current, QString& languageCode);

// The same with the locale of the scope above `view`; nothing without one.
bool recordLocaleLanguage(const QObject* view, QString& languageCode);

} // namespace quorval
