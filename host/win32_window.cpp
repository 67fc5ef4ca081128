/*
 * Opens one Qt Quick window on the screen nearest a requested point, keeps a hosted item as large
 * as the window, and turns a close request into a deferred teardown. The golden helpers are handed
 * physical pixels while Qt takes logical ones, so results are divided by the screen's ratio before
 * use. Once created, the window's events pass through eventFilter to HandleMessage. TearDown can
 * be repeated, and creation begins with it, so one object can open windows one after another.
 */
#include "win32_window.h"

#include "golden_geometry.h"
#include "golden_sizing_filter.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <limits>

namespace {

std::atomic<int> liveWindows = 0;

QScreen* screenNearest(QPoint logicalPoint)
{
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (area.contains(logicalPoint))
            return screen;
        // Each distance is zero while the point lies between the two edges. With an area from 0 to
        // 1919, x = 2000 gives max(-2000, 0, 81) = 81. A tie keeps the screen found earlier.
        const qint64 dx = std::max({area.left() - logicalPoint.x(), 0, logicalPoint.x() - area.right()});
        const qint64 dy = std::max({area.top() - logicalPoint.y(), 0, logicalPoint.y() - area.bottom()});
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

QRect toPhysical(const QRect& logical, double ratio)
{
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio), qRound(logical.width() * ratio),
        qRound(logical.height() * ratio));
}

std::optional<golden::Monitor> monitorOf(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    const double ratio = screen->devicePixelRatio();
    return golden::Monitor {toPhysical(screen->geometry(), ratio), toPhysical(screen->availableGeometry(), ratio)};
}

QIcon windowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/host/quorval-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindows;
}

Win32Window::~Win32Window()
{
    --liveWindows;
    // A subclass's part is already destroyed here, so this reaches only the empty BeforeDestroy of
    // this class; a subclass that needs its own hook has to call TearDown in its own destructor.
    TearDown();
}

int Win32Window::LiveCount()
{
    return liveWindows;
}

bool Win32Window::CreateGoldenWindow(const QString& title, QPoint origin, QSize size)
{
    TearDown();

    QScreen* screen = screenNearest(origin);
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const QRect physical = golden::InitialGeometry(monitorOf(screen), scale, origin, size);

    window_ = std::make_unique<QQuickWindow>();
    if (screen)
        window_->setScreen(screen);
    window_->setTitle(title);
    window_->setIcon(windowIcon());
    window_->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    // Back to logical units: at a scale of 1.5, a physical width of 1500 is set as 1000.
    window_->setGeometry(QRect(qRound(physical.x() / scale), qRound(physical.y() / scale),
        qRound(physical.width() / scale), qRound(physical.height() / scale)));
    window_->installEventFilter(this);
    // Another screen can have another ratio and size, so the minimum is worked out again after
    // each move between screens.
    connect(window_.get(), &QWindow::screenChanged, this, [this] { ApplyMinimumSize(); });
    ApplyMinimumSize();
    // The native window exists from here on, still hidden.
    window_->create();
    if (!window_->handle()) {
        window_.reset();
        return false;
    }
    ApplyTitleBarTheme();
    // The window system asks before each step of an edge's drag.
    sizing_ = std::make_unique<GoldenSizingFilter>(window_.get());
    QCoreApplication::instance()->installNativeEventFilter(sizing_.get());
    return AfterCreate();
}

void Win32Window::TearDown()
{
    BeforeDestroy();
    DestroyWindow();
}

void Win32Window::DestroyWindow()
{
    // The filter was built on the raw window pointer, so it is removed and freed while the window
    // still exists. The application object may already be gone at exit.
    if (sizing_) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(sizing_.get());
        sizing_.reset();
    }
    if (!window_)
        return;
    window_->removeEventFilter(this);
    child_.clear();
    window_.reset();
}

QRect Win32Window::ClientRect() const
{
    return window_ ? QRect(QPoint(0, 0), window_->size()) : QRect();
}

void Win32Window::AttachChildView(QQuickItem* child)
{
    child_ = child;
    if (!window_ || !child)
        return;
    child->setParentItem(window_->contentItem());
    FitChild();
    child->forceActiveFocus();
}

bool Win32Window::ShowNormal()
{
    if (!window_)
        return false;
    const bool wasVisible = window_->isVisible();
    window_->showNormal();
    return wasVisible;
}

void Win32Window::FitChild()
{
    // child_ turns null by itself when the item is destroyed elsewhere, and the resize is then
    // skipped.
    if (child_ && window_)
        child_->setSize(window_->size());
}

void Win32Window::ApplyMinimumSize()
{
    if (!window_)
        return;
    QScreen* screen = window_->screen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const QSize minimum = golden::MinimumTrackingSize(monitorOf(screen), scale);
    window_->setMinimumSize(QSize(qRound(minimum.width() / scale), qRound(minimum.height() / scale)));
}

void Win32Window::ApplyTitleBarTheme()
{
    if (!window_)
        return;
    // An empty answer leaves the title bar as it is; an answer of false is still passed on, so a
    // change back from dark is followed.
    if (const auto dark = platform::SystemUsesDarkTheme())
        platform::SetDarkTitleBar(reinterpret_cast<void*>(window_->winId()), *dark);
}

bool Win32Window::HandleMessage(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing destroys the window. Not from inside its own event: the
        // destruction runs from the event loop.
        event->ignore();
        // Further close events before the timer fires are ignored, so one close gives one teardown
        // and at most one exit. With this object as the timer's context, the call is dropped if
        // the object dies first.
        if (!destroying_) {
            destroying_ = true;
            QTimer::singleShot(0, this, [this] {
                TearDown();
                destroying_ = false;
                if (quitOnClose_)
                    QCoreApplication::exit(0);
            });
        }
        return true;
    case QEvent::Resize:
        FitChild();
        return false;
    case QEvent::FocusIn:
        if (child_)
            child_->forceActiveFocus();
        return false;
    case QEvent::ThemeChange:
        ApplyTitleBarTheme();
        return false;
    default:
        return false;
    }
}

bool Win32Window::eventFilter(QObject* watched, QEvent* event)
{
    if (window_ && watched == window_.get())
        return HandleMessage(event);
    return QObject::eventFilter(watched, event);
}
