/*
 * Opens the app's dialog panel on the messenger host found for a view. The options become initial
 * properties of the panel, and the host creates the route and may still return null.
 */
#include "ui/messenger/app_dialog.h"

#include "ui/messenger/vmx_messenger.h"
#include "ui/ui_logging.h"

#include <QQuickItem>

namespace quorval {

ModalRoute* openAppDialog(QQuickItem* context, const AppDialogOptions& options)
{
    MessengerHost* host = VmxMessenger::hostFor(context);
    if (!host) {
        qCDebug(lcMessenger).noquote() << "[VmxMessenger] No context available to show dialog: " + options.title;
        return nullptr;
    }
    QVariantMap properties {
        {QStringLiteral("title"), options.title},
        {QStringLiteral("icon"), QVariant::fromValue(options.icon)},
        {QStringLiteral("content"), QVariant::fromValue(options.content.data())},
        {QStringLiteral("action"), QVariant::fromValue(options.action.data())},
        {QStringLiteral("headerAction"), QVariant::fromValue(options.headerAction.data())},
    };
    // Set only when given, so that otherwise the panel's own default stays in force.
    if (options.accentColor)
        properties.insert(QStringLiteral("accentColor"), *options.accentColor);
    return host->openRoute(host->appDialogComponent(), properties);
}

} // namespace quorval
