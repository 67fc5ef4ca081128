/*
 * Shows one snack bar at a time and stacks modal routes over a window's pages. A new message
 * replaces the text, action and timer of the last one, and a single hide path serves both the
 * timeout and a direct call. Dialog views are compiled on first use and then kept, and openRoute
 * turns such a component into a route that the host owns, sizes and tracks until it closes or is
 * destroyed. The route list runs from oldest to newest, which both the stacking and the search for
 * the top route rely on.
 */
#include "ui/messenger/messenger_host.h"

#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace quorval {

namespace {

// Above the snack bar: a modal route covers it, as it covers the pages.
constexpr qreal kRouteZ = 10;

} // namespace

MessengerHost::MessengerHost(QQuickItem* parent)
    : QQuickItem(parent)
{
    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&hideTimer_, &QTimer::timeout, this, &MessengerHost::hideSnackBar);
    VmxMessenger::registerHost(this);
}

MessengerHost::~MessengerHost()
{
    VmxMessenger::unregisterHost(this);
    // The routes are children of this item and go with it; they tell their
    // waiters on the way.
}

void MessengerHost::setRoot(bool root)
{
    if (root_ == root)
        return;
    root_ = root;
    // Registered again, so that the messenger is called with the new root flag already in place.
    VmxMessenger::registerHost(this);
    Q_EMIT rootChanged();
}

void MessengerHost::componentComplete()
{
    QQuickItem::componentComplete();
    VmxMessenger::registerHost(this);
}

QQmlComponent* MessengerHost::componentOf(const DialogView& view) const
{
    // A component set directly wins over the source, even when one has already been compiled from
    // it.
    if (view.given)
        return view.given;
    if (!view.made && view.source.isValid()) {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            return nullptr;
        // The host is the parent, so the component goes with it. A view that fails to load is kept
        // too: the warning comes once, and openRoute refuses the component because it is not
        // ready.
        view.made = new QQmlComponent(engine, view.source, const_cast<MessengerHost*>(this));
        if (view.made->isError())
            qWarning().noquote() << "[VmxMessenger] A dialog view cannot be loaded:" << view.made->errorString();
    }
    return view.made;
}

void MessengerHost::setComponent(DialogView& view, QQmlComponent* component)
{
    if (view.given == component)
        return;
    view.given = component;
    Q_EMIT componentsChanged();
}

void MessengerHost::setSource(DialogView& view, const QUrl& source)
{
    if (view.source == source)
        return;
    view.source = source;
    // The guarded pointer becomes null on deletion, so the next request compiles the new file.
    delete view.made.data();
    Q_EMIT componentsChanged();
}

QQmlComponent* MessengerHost::appDialogComponent() const
{
    return componentOf(appDialog_);
}

QQmlComponent* MessengerHost::sessionDialogComponent() const
{
    return componentOf(sessionDialog_);
}

void MessengerHost::setAppDialogComponent(QQmlComponent* component)
{
    setComponent(appDialog_, component);
}

void MessengerHost::setSessionDialogComponent(QQmlComponent* component)
{
    setComponent(sessionDialog_, component);
}

void MessengerHost::setAppDialogSource(const QUrl& source)
{
    setSource(appDialog_, source);
}

void MessengerHost::setSessionDialogSource(const QUrl& source)
{
    setSource(sessionDialog_, source);
}

void MessengerHost::showSnackBar(const QString& message, const SnackBarStyle& style, std::chrono::milliseconds duration,
    std::optional<SnackBarAction> action)
{
    // Nothing queues: the message on show makes way for this one at once.
    SnackBar bar;
    bar.message = message;
    bar.background = style.background;
    bar.foreground = style.foreground;
    bar.icon = style.icon;
    bar.hasAction = action.has_value();
    bar.actionLabel = action ? action->label : QString();
    // The view is told the full duration, while the timer below runs on the scaled one: 4000 ms at
    // a scale of 0.5 hides the bar after 2000 ms.
    bar.durationMs = static_cast<int>(duration.count());
    bar.serial = ++serial_;
    action_ = action ? std::move(action->onPressed) : std::function<void()>();
    shown_ = bar;
    // Each message keeps the whole of its own duration: a timer left from
    // the one it replaced never cuts it short.
    hideTimer_.start(std::max(0, static_cast<int>(duration.count() * timeScale_)));
    // Sent last, so that a listener reads the new message with its action and timer already in
    // place.
    Q_EMIT snackBarChanged();
}

void MessengerHost::hideSnackBar()
{
    hideTimer_.stop();
    // Dropping the callback also releases whatever it captured.
    action_ = nullptr;
    if (!shown_)
        return;
    shown_.reset();
    Q_EMIT snackBarChanged();
}

void MessengerHost::runSnackBarAction()
{
    // Does nothing once the message has gone or when it came without an action. Running the action
    // does not itself hide the message.
    if (!shown_ || !action_)
        return;
    // A copy: the callback may show the next message.
    const std::function<void()> action = action_;
    action();
}

ModalRoute* MessengerHost::openRoute(QQmlComponent* component, const QVariantMap& properties)
{
    // A component that is still loading is refused as well, not waited for.
    if (!component || !component->isReady())
        return nullptr;
    // The context the component was declared in lets its bindings find the names around it; one
    // compiled from a file has none and takes the host's.
    QQmlContext* context = component->creationContext();
    if (!context)
        context = qmlContext(this);
    // Taken before the route takes the focus: the control that opened it,
    // and whether the keyboard had brought the focus there.
    QQuickItem* opener = window() ? window()->activeFocusItem() : nullptr;
    const QVariant openerReason = opener ? opener->property("focusReason") : QVariant();
    QObject* object = component->createWithInitialProperties(properties, context);
    auto* route = qobject_cast<ModalRoute*>(object);
    if (!route) {
        if (object)
            qWarning().noquote() << "[VmxMessenger] A dialog view is not a ModalRoute:" << component->url();
        else
            qWarning().noquote() << "[VmxMessenger] A dialog view failed:" << component->errorString();
        delete object;
        return nullptr;
    }
    // The host decides how long the route lives, so the script engine must not collect it.
    QQmlEngine::setObjectOwnership(route, QQmlEngine::CppOwnership);
    // Two parents are needed: the object parent deletes the route with the host, and the item
    // parent makes it visible inside it.
    route->setParent(this);
    route->setParentItem(this);
    // Taken before the route joins the list: the first gets 10, and one opened above it gets 11.
    route->setZ(kRouteZ + routes_.size());
    route->setSize(size());
    route->setFocusToReturn(
        opener, openerReason.isValid() ? static_cast<Qt::FocusReason>(openerReason.toInt()) : Qt::OtherFocusReason);
    route->forceActiveFocus(Qt::PopupFocusReason);
    routes_.append(route);
    // The route is the receiver, so these links end with it and never touch a deleted route.
    connect(this, &QQuickItem::widthChanged, route, [this, route] { route->setWidth(width()); });
    connect(this, &QQuickItem::heightChanged, route, [this, route] { route->setHeight(height()); });
    connect(route, &ModalRoute::closed, this, [this, guard = QPointer<ModalRoute>(route)] {
        routes_.removeAll(guard);
        routes_.removeAll(nullptr);
        Q_EMIT routesChanged();
    });
    // Covers a route destroyed without closing. Its guarded pointer is already null by now, so the
    // null entries are the ones to remove.
    connect(route, &QObject::destroyed, this, [this] { routes_.removeAll(nullptr); });
    Q_EMIT routesChanged();
    return route;
}

int MessengerHost::routeCount() const
{
    int count = 0;
    // A route that is no longer open can still be in the list and is not counted.
    for (const auto& route : routes_)
        count += route && route->isOpen() ? 1 : 0;
    return count;
}

ModalRoute* MessengerHost::topRoute() const
{
    // Searched from the back, where the newest route is.
    for (auto it = routes_.crbegin(); it != routes_.crend(); ++it) {
        if (*it && (*it)->isOpen())
            return *it;
    }
    return nullptr;
}

} // namespace quorval
