#include "ui/messenger/after_next_frame.h"

#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace quorval {

void callAfterNextFrame(QQuickWindow* window, QObject* receiver, std::function<void()> callback)
{
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, receiver, std::move(callback));
        return;
    }
    // Once: after the frame, or when the window goes before drawing one, so
    // a caller waiting for it is never left waiting.
    auto pending = std::make_shared<std::function<void()>>(std::move(callback));
    const auto runOnce = [pending] {
        if (auto run = std::exchange(*pending, nullptr))
            run();
    };
    // The signal comes from the render thread with a threaded render loop.
    QObject::connect(window, &QQuickWindow::frameSwapped, receiver, runOnce,
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QObject::connect(window, &QObject::destroyed, receiver, runOnce, Qt::SingleShotConnection);
    window->update();
}

} // namespace quorval
