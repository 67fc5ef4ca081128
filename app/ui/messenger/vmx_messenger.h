#pragma once

#include "ui/messenger/messenger_host.h"
#include "ui/messenger/vmx_messenger_type.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class QQuickItem;
class QUrl;

namespace quorval {

// How every screen reports an outcome: a floating snack bar on the host of
// the given view's window. Without a view (code that has none, such as the
// API layer) the root view's host serves; before it exists the message
// only reaches the debug console. Nothing here waits or fails.
class VmxMessenger {
public:
    VmxMessenger() = delete;

    static void show(QQuickItem* context, const QString& message, VmxMessengerType type,
        std::chrono::milliseconds duration, std::optional<SnackBarAction> action = std::nullopt);
    static void showSuccess(QQuickItem* context, const QString& message);
    static void showError(QQuickItem* context, const QString& message);
    static void showWarning(
        QQuickItem* context, const QString& message, std::chrono::milliseconds duration = kSnackBarDuration);
    // The only kind that can carry a button.
    static void showInfo(QQuickItem* context, const QString& message,
        std::chrono::milliseconds duration = kInfoSnackBarDuration,
        std::optional<SnackBarAction> action = std::nullopt);
    // The snack bar of that type for its usual time, without a button.
    static void showOfType(QQuickItem* context, VmxMessengerType type, const QString& message);

    // The QML file at `url` as a modal route over the page of `view`, with
    // those properties; the route owns the component. Null when there is no
    // host or engine, when the file does not load (its errors are logged) or
    // when the host shows no route.
    static ModalRoute* openRoute(QQuickItem* view, const QUrl& url, const QVariantMap& properties = {});

    // The host a view's messages and dialogs go to: the one on the view's
    // window, else the root view's; null when there is neither.
    static MessengerHost* hostFor(const QQuickItem* context);
    // The root view's host (the last one made), or null.
    static MessengerHost* rootHost();

    // Rewrites the text of every error and warning snack bar before it
    // shows; the service layer puts its readable failure texts here. None
    // leaves the texts as they are.
    using TextFilter = std::function<QString(const QQuickItem* context, const QString& text)>;
    static void setTextFilter(TextFilter filter);

    // Hosts add themselves when made and when they become the root's.
    static void registerHost(MessengerHost* host);
    static void unregisterHost(MessengerHost* host);
};

} // namespace quorval
