#pragma once

#include "core/theme.h"
#include "ui/messenger/icon_glyph.h"

#include <QColor>
#include <QString>

#include <chrono>

namespace quorval {

// The severity of a snack bar; it sets colours, icon and haptic cue.
enum class VmxMessengerType { success, error, warning, info };

// "VmxMessengerType." followed by the value's name.
QString toString(VmxMessengerType type);

// How long a snack bar stays: info messages are hints and go sooner.
inline constexpr std::chrono::milliseconds kSnackBarDuration {2500};
inline constexpr std::chrono::milliseconds kInfoSnackBarDuration {1500};

struct SnackBarStyle {
    QColor background;
    // Icon, message and action label.
    QColor foreground;
    IconGlyph icon;

    bool operator==(const SnackBarStyle&) const = default;
};

// The style of a severity in the given colour scheme.
SnackBarStyle snackBarStyle(VmxMessengerType type, const ColorScheme& colors);

} // namespace quorval
