/*
 * Gives each severity its text and its snack bar style through one switch apiece.
 */
#include "ui/messenger/vmx_messenger_type.h"

namespace quorval {

QString toString(VmxMessengerType type)
{
    switch (type) {
    case VmxMessengerType::success:
        return QStringLiteral("VmxMessengerType.success");
    case VmxMessengerType::error:
        return QStringLiteral("VmxMessengerType.error");
    case VmxMessengerType::warning:
        return QStringLiteral("VmxMessengerType.warning");
    case VmxMessengerType::info:
        return QStringLiteral("VmxMessengerType.info");
    }
    return {};
}

SnackBarStyle snackBarStyle(VmxMessengerType type, const ColorScheme& colors)
{
    switch (type) {
    case VmxMessengerType::success:
        // Success and warning have fixed colours with white on top; error and info take theirs
        // from the scheme and so change with it.
        return {QColor(0x4C, 0xAF, 0x50), QColor(Qt::white), MessengerIcons::successIcon};
    case VmxMessengerType::error:
        return {colors.error, colors.onError, MessengerIcons::errorIcon};
    case VmxMessengerType::warning:
        return {QColor(0xFF, 0x98, 0x00), QColor(Qt::white), MessengerIcons::warningIcon};
    case VmxMessengerType::info:
        return {colors.primary, colors.onPrimary, MessengerIcons::infoIcon};
    }
    // Reached only by a value outside the four enumerators; the style then carries default,
    // invalid colours.
    return {};
}

} // namespace quorval
