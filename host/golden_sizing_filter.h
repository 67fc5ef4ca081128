#pragma once

// Keeps the main window's golden ratio while the user drags one of its
// edges, where the window system asks before each step of the drag
// (Windows' sizing message, seen in Qt's native event filter). X11 and
// Wayland send no such message: there the filter lets everything pass.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

class GoldenSizingFilter : public QAbstractNativeEventFilter {
public:
    explicit GoldenSizingFilter(QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWindow> window_;
};
