/*
 * Picks one window's messages out of the application-wide native event stream and lets the sizing
 * handler rewrite the dragged rectangle. Other messages return false and continue through Qt.
 */
#include "golden_sizing_filter.h"

#ifdef Q_OS_WIN
#include "golden_sizing_win.h"
#endif

GoldenSizingFilter::GoldenSizingFilter(QWindow* window)
    : window_(window)
{
}

bool GoldenSizingFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
#ifdef Q_OS_WIN
    // The handle() test comes before winId(), which would otherwise create the native window as a
    // side effect.
    if (eventType != "windows_generic_MSG" || !message || !window_ || !window_->handle())
        return false;
    const MSG* native = static_cast<const MSG*>(message);
    // Only this window's drags: the application's other windows keep theirs.
    if (native->hwnd != reinterpret_cast<HWND>(window_->winId()))
        return false;
    LRESULT answer = 0;
    if (!golden::HandleSizingMessage(native->message, native->wParam, native->lParam, &answer))
        return false;
    if (result)
        *result = answer;
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
#endif
}
