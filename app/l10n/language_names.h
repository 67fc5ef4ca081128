#pragma once

#include "core/app_locale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace quorval {

// The 27 interface languages by code, each with its name in its own script,
// in the order of the supported locales and of the language picker.
class LanguageNames {
public:
    struct Entry {
        std::string_view code;
        std::string_view nativeName; // UTF-8
    };

    static const std::array<Entry, 27>& entries();
    static QStringList codes();
    // Empty for a code that is not one of the 27.
    static QString nativeName(const QString& code);
};

// The 26 language codes of the message sets (zh_SG is Chinese), in
// alphabetical order.
const QStringList& supportedLanguageCodes();

// The keys of LanguageNames as locales, English first: the app's supported
// locales.
QStringList supportedLocaleCodes();
QList<AppLocale> supportedLocales();

} // namespace quorval
