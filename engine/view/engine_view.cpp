/*
 * Sizes one content item to its window and the root to that item, and holds callbacks until a
 * frame has been swapped. A window resize sets the content item's size, whose change signals then
 * resize the root. Callbacks wait in one list until both a window and a root are there, so
 * attaching, setting a root, adding a callback and forcing a redraw all end in the same scheduling
 * step.
 */
#include "view/engine_view.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace engine {

EngineView::EngineView(int width, int height)
    : content_(std::make_unique<QQuickItem>())
{
    content_->setObjectName(QStringLiteral("engine-view"));
    content_->setSize(QSizeF(width, height));
    connect(content_.get(), &QQuickItem::widthChanged, this, &EngineView::fitRoot);
    connect(content_.get(), &QQuickItem::heightChanged, this, &EngineView::fitRoot);
}

EngineView::~EngineView()
{
    disconnect(frameConnection_);
    clearRoot();
    if (content_)
        content_->setParentItem(nullptr);
}

void EngineView::attachTo(QQuickWindow* window)
{
    // Ends the old window's resize and frame connections to this object, so a window left behind
    // can no longer resize the content or trigger a flush.
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window) {
        content_->setParentItem(nullptr);
        return;
    }
    content_->setParentItem(window->contentItem());
    const auto fit = [this] {
        if (window_)
            content_->setSize(QSizeF(window_->width(), window_->height()));
    };
    connect(window, &QWindow::widthChanged, this, fit);
    connect(window, &QWindow::heightChanged, this, fit);
    fit();
    schedule();
}

void EngineView::setRoot(std::unique_ptr<QQuickItem> root)
{
    clearRoot();
    root_ = root.release();
    // The QObject parent owns the released root; the visual parent set next is what puts it in the
    // scene.
    root_->setParent(content_.get());
    root_->setParentItem(content_.get());
    fitRoot();
    Q_EMIT rootChanged();
    schedule();
}

void EngineView::clearRoot()
{
    // The QPointer turns null with the delete, so a second call does nothing.
    if (root_) {
        root_->setParentItem(nullptr);
        delete root_.data();
    }
}

void EngineView::fitRoot()
{
    if (root_)
        root_->setSize(content_->size());
}

void EngineView::callAfterNextFrame(std::function<void()> callback)
{
    pending_.push_back(std::move(callback));
    schedule();
}

void EngineView::forceRedraw()
{
    if (window_ && window_->isExposed())
        window_->update();
    schedule();
}

void EngineView::schedule()
{
    if (pending_.empty() || !window_ || !root_)
        return;
    if (window_->isExposed()) {
        // Requests made before the swap share one connection. It is queued because the threaded
        // render loop emits frameSwapped on the render thread, while the callbacks must run on
        // this object's thread.
        if (!frameConnection_)
            frameConnection_
                = connect(window_, &QQuickWindow::frameSwapped, this, &EngineView::flush, Qt::QueuedConnection);
        window_->update();
    } else if (!flushQueued_) {
        flushQueued_ = true;
        // Runs after the bindings and layouts queued with the root have
        // settled.
        QTimer::singleShot(0, this, [this] {
            flushQueued_ = false;
            // The window may have been shown since the timer was set; the callbacks then wait for
            // a real frame.
            if (window_ && !window_->isExposed())
                flush();
            else
                schedule();
        });
    }
}

void EngineView::flush()
{
    disconnect(frameConnection_);
    frameConnection_ = {};
    // Emptied before the calls: a callback that asks for another frame lands in the new list and
    // doesn't grow the vector being walked.
    auto callbacks = std::exchange(pending_, {});
    for (auto& callback : callbacks)
        callback();
}

} // namespace engine
