/*
 * Listens to pointer events on their way to child items and to the scroll positions of flickables,
 * and reports both to the target state. Events arrive through the child filter, which never
 * consumes them. Flickables are looked up once the component is complete and again at each press,
 * so lists created later are followed too. Without a target nothing is reported, but flickables
 * found are still watched.
 */
#include "pull_pointer_tracker.h"

#include "pull_to_refresh_state.h"

#include <QMouseEvent>
#include <QPointerEvent>

namespace quorval {

PullPointerTracker::PullPointerTracker(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFiltersChildMouseEvents(true);
    // The tracker itself takes no mouse buttons; it sees mouse events through the filter alone.
    setAcceptedMouseButtons(Qt::NoButton);
    // Touch points reach the filter as such only when the tracker takes
    // touch; it still passes every event on.
    setAcceptTouchEvents(true);
}

void PullPointerTracker::setTarget(PullToRefreshState* target)
{
    if (target == target_)
        return;
    target_ = target;
    Q_EMIT targetChanged();
}

void PullPointerTracker::componentComplete()
{
    QQuickItem::componentComplete();
    // The content's own items complete after this one.
    QMetaObject::invokeMethod(this, &PullPointerTracker::watchScrollables, Qt::QueuedConnection);
}

bool PullPointerTracker::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    Q_UNUSED(item);
    observe(event);
    // Returning true would keep the event from the child and break its own dragging and clicking.
    return false;
}

void PullPointerTracker::observe(QEvent* event)
{
    if (!target_ || !event->isPointerEvent())
        return;
    auto* pointer = static_cast<QPointerEvent*>(event);
    // A cancelled touch must not end as a release, which could start a refresh, so it is handled
    // first and returns.
    if (event->type() == QEvent::TouchCancel) {
        for (const QEventPoint& point : pointer->points())
            target_->pointerCancel(point.id());
        return;
    }
    // A further finger arrives as a TouchUpdate with a pressed point, so the point states decide
    // whether this is a press. Scanning before the points are reported lets new lists be connected
    // before the pull begins.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin
        || (event->type() == QEvent::TouchUpdate)) {
        bool pressed = false;
        for (const QEventPoint& point : pointer->points())
            pressed = pressed || point.state() == QEventPoint::Pressed;
        if (pressed)
            watchScrollables();
    }
    for (const QEventPoint& point : pointer->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed:
            target_->pointerDown(point.id(), point.scenePosition().y());
            break;
        case QEventPoint::Updated:
            target_->pointerMove(point.id(), point.scenePosition().y());
            break;
        case QEventPoint::Released:
            target_->pointerUp(point.id());
            break;
        default:
            break;
        }
    }
}

void PullPointerTracker::watchScrollables()
{
    // Walks the item tree with an explicit stack. Children of a flickable are visited as well, so
    // nested lists are found.
    QList<QQuickItem*> pending {this};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        if (item != this && item->inherits("QQuickFlickable"))
            watch(item);
        pending.append(item->childItems());
    }
}

void PullPointerTracker::watch(QQuickItem* flickable)
{
    // Entries of destroyed flickables have turned null and are dropped. The check below then keeps
    // repeated scans from connecting one flickable twice, which would double each report.
    watched_.removeAll(nullptr);
    if (watched_.contains(flickable))
        return;
    watched_.push_back(flickable);
    // A pull at the top opens the strip; the list itself stays put.
    flickable->setProperty("boundsBehavior", QVariant::fromValue(0));
    // The flickable is known here just as a QQuickItem, so its signals are connected by name at
    // run time.
    connect(flickable, SIGNAL(contentYChanged()), this, SLOT(verticalScrolled()));
    connect(flickable, SIGNAL(originYChanged()), this, SLOT(verticalScrolled()));
    connect(flickable, SIGNAL(contentXChanged()), this, SLOT(horizontalScrolled()));
    connect(flickable, SIGNAL(originXChanged()), this, SLOT(horizontalScrolled()));
}

void PullPointerTracker::verticalScrolled()
{
    report(sender(), true);
}

void PullPointerTracker::horizontalScrolled()
{
    report(sender(), false);
}

void PullPointerTracker::report(QObject* flickable, bool vertical)
{
    if (!target_ || !flickable)
        return;
    const char* content = vertical ? "contentY" : "contentX";
    const char* origin = vertical ? "originY" : "originX";
    // A ListView can move its origin as its content changes, so the position is measured from
    // there: contentY -40 with originY -40 reports 0, the top.
    target_->scrollUpdate(flickable->property(content).toReal() - flickable->property(origin).toReal());
}

} // namespace quorval
