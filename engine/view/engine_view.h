#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// The engine's content: one item that fills whatever window it is attached
// to and holds the app's root view.
class EngineView : public QObject {
    Q_OBJECT
public:
    EngineView(int width, int height);
    ~EngineView() override;

    // The item a host attaches into its window.
    QQuickItem* contentItem() const { return content_.get(); }
    void attachTo(QQuickWindow* window);
    QQuickWindow* window() const { return window_; }

    void setRoot(std::unique_ptr<QQuickItem> root);
    QQuickItem* root() const { return root_; }
    void clearRoot();

    // Runs `callback` once after the next frame. A window does not render
    // while hidden, so until it is shown "the next frame" is the first scene
    // the app attached: a host that shows its window from here shows it with
    // content, never empty.
    void callAfterNextFrame(std::function<void()> callback);
    void forceRedraw();

Q_SIGNALS:
    void rootChanged();

private:
    void schedule();
    void flush();
    void fitRoot();

    std::unique_ptr<QQuickItem> content_;
    QPointer<QQuickItem> root_;
    QPointer<QQuickWindow> window_;
    std::vector<std::function<void()>> pending_;
    QMetaObject::Connection frameConnection_;
    bool flushQueued_ = false;
};

} // namespace engine
