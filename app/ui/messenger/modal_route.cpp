#include "ui/messenger/modal_route.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QTimer>

#include <coroutine>
#include <optional>

namespace quorval {

namespace {

// JavaScript values become plain variants, so C++ callers can convert them.
QVariant normalised(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = value.value<QJSValue>();
        if (js.isUndefined() || js.isNull())
            return {};
        return js.toVariant();
    }
    if (value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return {};
    return value;
}

} // namespace

ModalRoute::ModalRoute(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(false);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
}

ModalRoute::~ModalRoute()
{
    // Whoever waits for the result hears of a route that went with its
    // window, too.
    if (open_) {
        open_ = false;
        Q_EMIT closed(result_);
    }
}

void ModalRoute::setDismissible(bool dismissible)
{
    if (dismissible_ == dismissible)
        return;
    dismissible_ = dismissible;
    Q_EMIT dismissibleChanged();
}

void ModalRoute::setExitDuration(int milliseconds)
{
    if (exitDuration_ == milliseconds)
        return;
    exitDuration_ = milliseconds;
    Q_EMIT exitDurationChanged();
}

void ModalRoute::close(const QVariant& result)
{
    if (!open_)
        return;
    open_ = false;
    result_ = normalised(result);
    Q_EMIT openChanged();
    Q_EMIT closed(result_);
    QTimer::singleShot(exitDuration_, this, &QObject::deleteLater);
}

void ModalRoute::dismiss()
{
    if (dismissible_)
        close();
}

void ModalRoute::then(const QJSValue& callback)
{
    if (!callback.isCallable())
        return;
    const auto call = [this, callback](const QVariant& result) {
        // A route that goes with its engine has no one left to tell.
        QJSEngine* engine = qjsEngine(this);
        if (!engine)
            return;
        QJSValue function = callback;
        function.call({engine->toScriptValue(result)});
    };
    if (!open_) {
        call(result_);
        return;
    }
    connect(this, &ModalRoute::closed, this, call, Qt::SingleShotConnection);
}

ModalRouteAttached* ModalRoute::qmlAttachedProperties(QObject* object)
{
    return new ModalRouteAttached(object);
}

void ModalRoute::componentComplete()
{
    QQuickItem::componentComplete();
    forceActiveFocus(Qt::PopupFocusReason);
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        dismiss();
        event->accept();
        return;
    }
    // Keys the dialog's views leave alone go no further down.
    event->accept();
}

void ModalRoute::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalRoute::touchEvent(QTouchEvent* event)
{
    event->accept();
}

void ModalRoute::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void ModalRoute::hoverEnterEvent(QHoverEvent* event)
{
    event->accept();
}

ModalRouteAttached::ModalRouteAttached(QObject* view)
    : QObject(view)
    , view_(view)
{
}

ModalRoute* ModalRouteAttached::route() const
{
    return enclosing(view_);
}

void ModalRouteAttached::close(const QVariant& result)
{
    if (ModalRoute* route = enclosing(view_))
        route->close(result);
}

ModalRoute* ModalRouteAttached::enclosing(const QObject* view)
{
    for (const QObject* object = view; object;) {
        if (auto* route = qobject_cast<ModalRoute*>(const_cast<QObject*>(object)))
            return route;
        const auto* item = qobject_cast<const QQuickItem*>(object);
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return nullptr;
}

namespace {

// Waits for the route's close. The result is taken as it is emitted, even
// from the route's destructor, and the waiter resumes on the next turn of
// the event loop, never inside the route's own teardown.
class RouteClosed {
public:
    explicit RouteClosed(QPointer<ModalRoute> route)
        : route_(std::move(route))
    {
    }
    // Moved only before it waits: the connection points at this object.
    RouteClosed(RouteClosed&& other) noexcept
        : route_(std::move(other.route_))
    {
    }
    RouteClosed(const RouteClosed&) = delete;
    RouteClosed& operator=(const RouteClosed&) = delete;
    ~RouteClosed() { QObject::disconnect(connection_); }

    bool await_ready() const { return !route_ || !route_->isOpen(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        connection_ = QObject::connect(route_.data(), &ModalRoute::closed, [this, waiter](const QVariant& result) {
            QObject::disconnect(connection_);
            result_ = result;
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
        });
    }
    QVariant await_resume()
    {
        if (!result_ && route_)
            result_ = route_->result();
        return result_.value_or(QVariant());
    }

private:
    QPointer<ModalRoute> route_;
    QMetaObject::Connection connection_;
    std::optional<QVariant> result_;
};

} // namespace

QCoro::Task<QVariant> routeResult(QPointer<ModalRoute> route)
{
    RouteClosed closing(std::move(route));
    const QVariant result = co_await std::move(closing);
    co_return result;
}

} // namespace quorval
