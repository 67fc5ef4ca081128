/*
 * Adapts calls from QML to the C++ messenger and dialog functions. One static instance serves
 * every engine, and its methods keep no state: they convert millisecond counts, script callbacks
 * and colours, then forward the call.
 */
#include "ui/messenger/vmx_messenger_qml.h"

#include "ui/messenger/app_dialog.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace quorval {

VmxMessengerQml& VmxMessengerQml::instance()
{
    static VmxMessengerQml messenger;
    return messenger;
}

VmxMessengerQml* VmxMessengerQml::create(QQmlEngine*, QJSEngine*)
{
    VmxMessengerQml* messenger = &instance();
    // The instance is a static object, so an engine must not delete it when it shuts down.
    QQmlEngine::setObjectOwnership(messenger, QQmlEngine::CppOwnership);
    return messenger;
}

void VmxMessengerQml::showSuccess(QQuickItem* context, const QString& message)
{
    VmxMessenger::showSuccess(context, message);
}

void VmxMessengerQml::showError(QQuickItem* context, const QString& message)
{
    VmxMessenger::showError(context, message);
}

void VmxMessengerQml::showWarning(QQuickItem* context, const QString& message, int durationMs)
{
    VmxMessenger::showWarning(context, message, std::chrono::milliseconds(durationMs));
}

void VmxMessengerQml::showInfo(
    QQuickItem* context, const QString& message, int durationMs, const QString& actionLabel, const QJSValue& onAction)
{
    std::optional<SnackBarAction> action;
    // A label without a callable function gives no button; the default undefined value ends up
    // here too. The lambda holds its own copy of the function, since the button may be pressed
    // long after this call returns.
    if (onAction.isCallable()) {
        action = SnackBarAction {actionLabel, [onAction] {
                                     QJSValue callback = onAction;
                                     callback.call();
                                 }};
    }
    VmxMessenger::showInfo(context, message, std::chrono::milliseconds(durationMs), std::move(action));
}

ModalRoute* VmxMessengerQml::showAppDialog(QQuickItem* context, const QString& title, const QVariant& icon,
    QQmlComponent* content, QQmlComponent* action, const QColor& accentColor)
{
    AppDialogOptions options;
    options.title = title;
    options.icon = IconGlyph::fromVariant(icon);
    options.content = content;
    options.action = action;
    // QColor() is the invalid default, so leaving the argument out keeps the accent
    // AppDialogOptions starts with.
    if (accentColor.isValid())
        options.accentColor = accentColor;
    return openAppDialog(context, options);
}

} // namespace quorval
