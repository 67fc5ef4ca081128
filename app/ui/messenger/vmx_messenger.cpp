/*
 * Delivers snack bars and modal routes to a host chosen from the calling view's window, falling
 * back to the root host. Hosts register in a process-wide list that holds them weakly, and lookups
 * skip entries whose host is gone. The error and warning filter is process-wide too, and show()
 * applies it before handing the text on.
 */
#include "ui/messenger/vmx_messenger.h"

#include "core/theme_state.h"
#include "ui/messenger/modal_route.h"
#include "ui/ui_logging.h"

#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quorval {

namespace {

struct Registry {
    QList<QPointer<MessengerHost>> hosts;
    QPointer<MessengerHost> root;
};

// Built on first use, so a host may register at any point without depending on the initialisation
// order of other statics.
Registry& registry()
{
    static Registry hosts;
    return hosts;
}

VmxMessenger::TextFilter& textFilter()
{
    static VmxMessenger::TextFilter filter;
    return filter;
}

} // namespace

void VmxMessenger::show(QQuickItem* context, const QString& message, VmxMessengerType type,
    std::chrono::milliseconds duration, std::optional<SnackBarAction> action)
{
    MessengerHost* host = hostFor(context);
    // The filter runs before the host check, so the log line carries the rewritten text too. It
    // must cope with a null context.
    const bool filtered = (type == VmxMessengerType::error || type == VmxMessengerType::warning) && textFilter();
    const QString text = filtered ? textFilter()(context, message) : message;
    if (!host) {
        qCDebug(lcMessenger).noquote() << "[VmxMessenger] No context available to show message: " + text;
        return;
    }
    // A desktop has no haptic engine: the severity's cue has nothing to
    // drive here.
    host->showSnackBar(text, snackBarStyle(type, ThemeState::instance().colors()), duration, std::move(action));
}

void VmxMessenger::showSuccess(QQuickItem* context, const QString& message)
{
    show(context, message, VmxMessengerType::success, kSnackBarDuration);
}

void VmxMessenger::showError(QQuickItem* context, const QString& message)
{
    show(context, message, VmxMessengerType::error, kSnackBarDuration);
}

void VmxMessenger::showWarning(QQuickItem* context, const QString& message, std::chrono::milliseconds duration)
{
    show(context, message, VmxMessengerType::warning, duration);
}

void VmxMessenger::showInfo(QQuickItem* context, const QString& message, std::chrono::milliseconds duration,
    std::optional<SnackBarAction> action)
{
    show(context, message, VmxMessengerType::info, duration, std::move(action));
}

void VmxMessenger::showOfType(QQuickItem* context, VmxMessengerType type, const QString& message)
{
    show(context, message, type, type == VmxMessengerType::info ? kInfoSnackBarDuration : kSnackBarDuration);
}

void VmxMessenger::setTextFilter(TextFilter filter)
{
    textFilter() = std::move(filter);
}

ModalRoute* VmxMessenger::openRoute(QQuickItem* view, const QUrl& url, const QVariantMap& properties)
{
    MessengerHost* host = hostFor(view);
    QQmlEngine* engine = view ? qmlEngine(view) : nullptr;
    if (!host || !engine)
        return nullptr;
    // The host is only a temporary parent. Once a route exists it takes the component over, so the
    // two are freed together; on both failure paths the component is deleted here.
    auto* component = new QQmlComponent(engine, url, host);
    if (component->isError()) {
        qCWarning(lcMessenger).noquote() << url.toString() + " did not load: " + component->errorString();
        delete component;
        return nullptr;
    }
    ModalRoute* route = host->openRoute(component, properties);
    if (!route) {
        delete component;
        return nullptr;
    }
    component->setParent(route);
    return route;
}

MessengerHost* VmxMessenger::hostFor(const QQuickItem* context)
{
    if (context && context->window()) {
        MessengerHost* match = nullptr;
        // A window may have several hosts. The cached root wins wherever it stands in the list,
        // otherwise the earliest registered one does: with A then B on one window, B is returned
        // if it is the root, else A.
        for (const auto& host : registry().hosts) {
            if (!host || host->window() != context->window())
                continue;
            if (host == registry().root)
                return host;
            if (!match)
                match = host;
        }
        if (match)
            return match;
    }
    // Reached for a null view, a view not yet in a window, or a window without a host.
    return rootHost();
}

MessengerHost* VmxMessenger::rootHost()
{
    Registry& hosts = registry();
    // The cached root turns null when its host is destroyed or unregistered. The search runs
    // backwards, so of two remaining root hosts the later registered one takes over; if none is
    // left the result is null.
    if (!hosts.root) {
        for (auto it = hosts.hosts.crbegin(); it != hosts.hosts.crend(); ++it) {
            if (*it && (*it)->isRoot()) {
                hosts.root = *it;
                break;
            }
        }
    }
    return hosts.root;
}

void VmxMessenger::registerHost(MessengerHost* host)
{
    Registry& hosts = registry();
    hosts.hosts.removeAll(nullptr);
    // Registering again keeps the host's place in the list but still evaluates isRoot() below, so
    // a host whose role changed gains or gives up the root slot.
    if (!hosts.hosts.contains(host))
        hosts.hosts.append(host);
    if (host->isRoot())
        hosts.root = host;
    else if (hosts.root == host)
        hosts.root.clear();
}

void VmxMessenger::unregisterHost(MessengerHost* host)
{
    Registry& hosts = registry();
    hosts.hosts.removeAll(host);
    hosts.hosts.removeAll(nullptr);
    if (hosts.root == host)
        hosts.root.clear();
}

} // namespace quorval
