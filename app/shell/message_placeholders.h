#pragma once

// Stand-ins for what the message tables will give the shell: the supported
// language codes in the language picker's order and the few messages the
// app configuration reads. English only, kept in this one place so that
// the localisation replaces them whole.

#include "shell/app_locale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorval {

struct ShellMessages {
    QString appName;
    QString audName;
    QString usdName;
};

// The language codes of the message sets, English first.
QStringList supportedLocaleCodes();

// The supported codes as locales, in their order.
QList<AppLocale> supportedLocales();

// The message set of a supported locale; none outside the localisation.
std::optional<ShellMessages> shellMessagesFor(const AppLocale& locale);

} // namespace quorval
