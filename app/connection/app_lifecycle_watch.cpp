/*
 * Feeds one report callback from two sources: the application's own state signal, passed on as it
 * comes, and an application-wide event filter that turns the minimizing and restoring of top-level
 * windows into hidden and active.
 */
#include "connection/app_lifecycle_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace quorval {

AppLifecycleWatch::AppLifecycleWatch(Report report)
    : report_(std::move(report))
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    platform_ = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (report_)
            report_(state);
    });
    app->installEventFilter(this);
}

AppLifecycleWatch::~AppLifecycleWatch()
{
    disconnect(platform_);
}

bool AppLifecycleWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    const auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isTopLevel() || !report_)
        return false;
    const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
    const bool is = window->windowStates().testFlag(Qt::WindowMinimized);
    // Only a change of the minimized flag counts, so a step from maximized to full screen reports
    // nothing.
    if (is && !was)
        report_(Qt::ApplicationHidden);
    else if (was && !is)
        report_(Qt::ApplicationActive);
    // The filter only listens: false lets the event go on to its window.
    return false;
}

} // namespace quorval
