#pragma once

// The host's top-level window class: opens at the golden ratio on the
// monitor nearest its origin, keeps its minimum golden size (and, on
// Windows, its ratio while an edge is dragged), follows the
// system's dark title bar, and hosts one child view that fills it. Built on
// Qt's QQuickWindow, which the engine renders into.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

class GoldenSizingFilter;

class Win32Window : public QObject {
    Q_OBJECT
public:
    Win32Window();
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // False when the window cannot be created or AfterCreate refuses.
    bool CreateGoldenWindow(const QString& title, QPoint origin, QSize size);
    void TearDown();

    QQuickWindow* WindowHandle() const { return window_.get(); }
    QRect ClientRect() const;
    void AttachChildView(QQuickItem* child);
    // Returns whether the window was visible before.
    bool ShowNormal();
    void SetQuitWhenClosed(bool quitWhenClosed) { quitOnClose_ = quitWhenClosed; }

    // Live windows of this class in the process.
    static int LiveCount();

protected:
    // Offered every event of the window first; true when it was handled.
    virtual bool HandleMessage(QEvent* event);
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() { }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyTitleBarTheme();
    void ApplyMinimumSize();
    void FitChild();
    void DestroyWindow();

    bool quitOnClose_ = false;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<GoldenSizingFilter> sizing_;
    QPointer<QQuickItem> child_;
    bool destroying_ = false;
};
