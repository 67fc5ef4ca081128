#include "ui/messenger/modal_route.h"

#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <utility>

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
    // Once closed, its views are on their way out: a second tap on a
    // button must not run its action again.
    setFiltersChildMouseEvents(true);
}

ModalRoute::~ModalRoute()
{
    // The item below this class leaves its window after this body, and the
    // focus leaves with it: the window's signal and events must find none
    // of this class's members by then, they are gone.
    disconnect(focusWatch_);
    if (window_)
        window_->removeEventFilter(this);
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
    // Before the callers hear of it, so that one that moves the focus on
    // has the last word.
    giveFocusBack();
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

void ModalRoute::setFocusToReturn(QQuickItem* item, Qt::FocusReason reason)
{
    focusToReturn_ = item;
    returnReason_ = reason;
}

void ModalRoute::giveFocusBack()
{
    QQuickItem* item = focusToReturn_.data();
    if (!item || !window_ || item->window() != window_ || !item->isVisible() || !item->isEnabled())
        return;
    const QQuickItem* focus = window_->activeFocusItem();
    if (focus && focus != window_->contentItem() && !holdsFocus())
        return;
    item->forceActiveFocus(returnReason_);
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

void ModalRoute::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(focusWatch_);
    }
    window_ = value.window;
    if (window_) {
        window_->installEventFilter(this);
        focusWatch_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, &ModalRoute::keepTabFocusInside);
    }
}

// Only notes the Tab: the views' own key handling (KeyNavigation, Keys)
// runs as usual, and a focus that leaves the route is brought back after.
bool ModalRoute::eventFilter(QObject* watched, QEvent* event)
{
    // A key for a view of a closing route goes nowhere.
    if (watched == window_ && !open_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && holdsFocus()) {
        event->accept();
        return true;
    }
    if (watched == window_ && event->type() == QEvent::KeyPress && open_ && holdsFocus()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain
            && (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier)))
            tabbing_ = Tabbing::backward;
        else if (plain && key->key() == Qt::Key_Tab)
            tabbing_ = Tabbing::forward;
        if (tabbing_ != Tabbing::none)
            QTimer::singleShot(0, this, [this] { tabbing_ = Tabbing::none; });
    }
    return QQuickItem::eventFilter(watched, event);
}

bool ModalRoute::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    if (open_)
        return QQuickItem::childMouseEventFilter(item, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Wheel:
        event->accept();
        return true;
    default:
        return QQuickItem::childMouseEventFilter(item, event);
    }
}

bool ModalRoute::holdsFocus() const
{
    const QQuickItem* focus = window_ ? window_->activeFocusItem() : nullptr;
    return focus && (focus == this || isAncestorOf(focus));
}

void ModalRoute::keepTabFocusInside()
{
    const Tabbing tabbing = std::exchange(tabbing_, Tabbing::none);
    if (tabbing == Tabbing::none || !open_ || holdsFocus())
        return;
    // The route's own stops in chain order: the first and the last.
    QQuickItem* first = nullptr;
    QQuickItem* last = nullptr;
    QQuickItem* item = nextItemInFocusChain(true);
    for (int stops = 0; item && item != first && isAncestorOf(item) && stops < 1000; ++stops) {
        if (!first)
            first = item;
        last = item;
        item = item->nextItemInFocusChain(true);
    }
    if (QQuickItem* target = tabbing == Tabbing::forward ? first : last)
        target->forceActiveFocus(tabbing == Tabbing::forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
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
