/*
 * Keeps one process-wide reading of window metrics and text scale, and gives each attached object
 * its own copy that follows its window. A resize, a change of window or a new scale runs
 * refresh(), which works out the metrics for that window, passes them to the shared reading
 * through init(), and signals only when its own copy differs. Objects without a window copy the
 * shared reading instead.
 */
#include "responsive.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace quorval {

namespace {

struct ResponsiveState {
    bool initialised = false;
    double textScale = 1.0;
    ResponsiveMetrics metrics = ResponsiveMetrics::forWindow(ResponsiveMetrics::desktopReference);
};

ResponsiveState& state()
{
    static ResponsiveState s;
    return s;
}

QQuickItem* itemOf(QObject* object)
{
    // A non-visual object in a view reads the window of the item it hangs
    // from.
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(o))
            return item;
        if (auto* window = qobject_cast<QQuickWindow*>(o))
            return window->contentItem();
    }
    return nullptr;
}

} // namespace

void Responsive::init(QSizeF windowSize, double textScale)
{
    ResponsiveState& s = state();
    const ResponsiveMetrics metrics = ResponsiveMetrics::forWindow(windowSize, textScale);
    const bool changed = !s.initialised || !(metrics == s.metrics);
    s.metrics = metrics;
    s.initialised = true;
    if (changed)
        Q_EMIT notifier().metricsChanged();
}

const ResponsiveMetrics& Responsive::current()
{
    return state().metrics;
}

bool Responsive::initialised()
{
    return state().initialised;
}

double Responsive::textScale()
{
    return state().textScale;
}

void Responsive::setTextScale(double scale)
{
    ResponsiveState& s = state();
    if (s.textScale == scale)
        return;
    s.textScale = scale;
    // Before the first reading there is no window size to work from, so only the scale is kept.
    if (s.initialised)
        init(QSizeF(s.metrics.screenWidth, s.metrics.screenHeight), scale);
    Q_EMIT notifier().textScaleChanged();
}

void Responsive::resetForTesting()
{
    state() = ResponsiveState {};
    Q_EMIT notifier().textScaleChanged();
    Q_EMIT notifier().metricsChanged();
}

Responsive& Responsive::notifier()
{
    static Responsive responsive;
    return responsive;
}

ResponsiveAttached* Responsive::qmlAttachedProperties(QObject* object)
{
    return new ResponsiveAttached(object);
}

ResponsiveAttached::ResponsiveAttached(QObject* object)
    : QObject(object)
    , item_(itemOf(object))
    , metrics_(Responsive::current())
{
    if (item_) {
        connect(item_, &QQuickItem::windowChanged, this, &ResponsiveAttached::followWindow);
        // windowChanged reports later changes only, so a window the item already has is taken up
        // here.
        followWindow(item_->window());
    }
    // The latest reading of any window stands in until this item has one of
    // its own; the text scale applies to every window.
    connect(&Responsive::notifier(), &Responsive::metricsChanged, this, [this] {
        // An object with a window must not answer: its refresh() calls init(), which emits this
        // signal, and two windows of different sizes would keep setting each other off.
        if (!window_)
            refresh();
    });
    connect(&Responsive::notifier(), &Responsive::textScaleChanged, this, &ResponsiveAttached::refresh);
}

void ResponsiveAttached::followWindow(QQuickWindow* window)
{
    // The old window's connections go first, or its resizes would still refresh this object. On
    // the first call both handles are empty and this does nothing.
    disconnect(widthConnection_);
    disconnect(heightConnection_);
    window_ = window;
    if (window) {
        widthConnection_ = connect(window, &QWindow::widthChanged, this, &ResponsiveAttached::refresh);
        heightConnection_ = connect(window, &QWindow::heightChanged, this, &ResponsiveAttached::refresh);
    }
    refresh();
}

void ResponsiveAttached::refresh()
{
    ResponsiveMetrics metrics = Responsive::current();
    if (window_) {
        const QSizeF size(window_->width(), window_->height());
        metrics = ResponsiveMetrics::forWindow(size, Responsive::textScale());
        // Every view refreshes the shared reading, so C++ helpers see the
        // window that was laid out last.
        Responsive::init(size, Responsive::textScale());
    }
    if (metrics == metrics_)
        return;
    metrics_ = metrics;
    Q_EMIT metricsChanged();
}

} // namespace quorval
