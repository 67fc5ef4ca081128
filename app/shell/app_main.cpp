#include "shell/app_main.h"

#include "account/account_navigation.h"
#include "api/api_service.h"
#include "api/failure_texts.h"
#include "connection/dashboard/dashboard_services.h"
#include "connection/vmx_channel.h"
#include "core/app_messenger.h"
#include "core/services/connectivity_service.h"
#include "core/services/icon_font.h"
#include "core/startup_trace.h"
#include "core/view_loader.h"
#include "shell/navigation/router.h"
#include "shell/root_app.h"
#include "shell/shell_logging.h"
#include "shop/shop_dependencies.h"
#include "ui/views/rounded_image.h"
#include "view/app_context.h"

#ifdef QUORVAL_DEV_SEAMS
#include "connection/dashboard/dashboard_demo.h"
#include "shell/navigation/launch_options.h"
#endif

#include <QCoreApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalBlocker>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// The layers are static libraries, so each QML module's type registration
// is linked in only by a call.
void qml_register_types_Quorval_Core();
void qml_register_types_Quorval_L10n();
void qml_register_types_Quorval_Ui();
void qml_register_types_Quorval_Api();
void qml_register_types_Quorval_Connection();
void qml_register_types_Quorval_Account();
void qml_register_types_Quorval_Shop();
void qml_register_types_Quorval_Referral();
void qml_register_types_Quorval_Support();
void qml_register_types_Quorval_Shell();

namespace quorval {

namespace {

const QUrl kStorageFailureView(QStringLiteral("qrc:/Quorval/Shell/StorageFailureView.qml"));
const QUrl kFailureView(QStringLiteral("qrc:/Quorval/Shell/FailureView.qml"));

// The start-up sequence's first steps (the TLS set-up, the first request)
// hold this thread for a noticeable time, so the window's first frame goes
// first. A window that draws nothing (not exposed) does not hold the
// sequence up for longer than a moment; without a window it starts at once.
constexpr int kFirstFrameWaitMs = 500;

void startAfterFirstFrame(QQuickItem* root, std::function<void()> start)
{
    auto started = std::make_shared<bool>(false);
    auto once = [started, start = std::move(start)] {
        if (!std::exchange(*started, true))
            start();
    };
    QQuickWindow* window = root ? root->window() : nullptr;
    if (!window) {
        once();
        return;
    }
    auto swapped = std::make_shared<QMetaObject::Connection>();
    // Emitted on the render thread; the start runs on this one.
    *swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, qApp,
        [once, swapped] {
            QObject::disconnect(*swapped);
            once();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(kFirstFrameWaitMs, qApp, once);
}

// False when this copy must step aside: the host has started an elevated
// copy that goes through the start-up itself.
QCoro::Task<bool> settleAdministratorRights(VmxChannel& channel)
{
    auto check = channel.checkVmxPermission();
    if (co_await std::move(check))
        co_return true;
    // Declined, failed or unanswered: the app runs without the rights.
    auto request = channel.requestVmxPermission();
    if (!co_await std::move(request))
        co_return true;
    auto recheck = channel.checkVmxPermission();
    if (co_await std::move(recheck))
        co_return true;
    // With User Account Control off the host granted the request without
    // starting another copy.
    auto uac = channel.isUACEnabled();
    co_return !co_await std::move(uac);
}

// The last resort when not even the plain failure window loads: the
// message is on the console and the process ends with an error.
void exitWithFailure(const QString& message)
{
    qCCritical(lcApp).noquote() << message;
    // Queued, so that it also ends a loop that has not started yet.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

// Shows why the interface could not be loaded, instead of a window that
// never appears.
void attachInterfaceFailure(engine::AppContext& context, const QString& error)
{
    qCCritical(lcApp).noquote() << "The interface could not be loaded:" << error;
    LoadedView failure = loadView(context.qmlEngine(), kFailureView,
        {{QStringLiteral("key"), QStringLiteral("interface-failure")},
            {QStringLiteral("title"), QStringLiteral("Quorval could not load its interface.")},
            {QStringLiteral("reason"), error},
            {QStringLiteral("advice"),
                QStringLiteral("Reinstalling Quorval restores the missing parts; then start it again.")}});
    if (!failure)
        return exitWithFailure(QStringLiteral("Quorval could not load its interface: ") + error);
    context.runApp(std::move(failure.object));
}

void attachRootApp(engine::AppContext& context, ApiService& apiService, VmxChannel& vmxChannel, const QUrl& rootView)
{
    // The providers exist before the view, so its first bindings find them.
    auto rootApp = std::make_unique<RootApp>(apiService, vmxChannel);
    // The root's own navigations (the session hook's way to sign-in) go
    // through the app's router.
    QObject::connect(&rootApp->state(), &RootAppState::navigateRequested, &Router::instance(), &Router::go);
    // The dashboard's navigations (shop, sign-in guide, registration).
    DashboardNavigation::install({[](const QString& location) { Router::instance().go(location); },
        [](const QString& location) { Router::instance().push(location); }});
    // --- The account screens' way to the router ---
    AccountNavigation::install({[](const QString& location) { Router::instance().go(location); },
        [](const QString& location) { Router::instance().push(location); },
        [](const QVariant& result) { return Router::instance().pop(result); },
        [] { return Router::instance().canPop(); }, [] { return Router::instance().pathBelow(); }});
    // --- The shop's way to the router, and where it stands ---
    ShopNavigation::install({[](const QString& location) { Router::instance().go(location); },
        [](const QString& location) { Router::instance().push(location); },
        [](const QString& location) { return Router::instance().pushForResult(location); }});
    QObject::connect(&Router::instance(), &Router::locationChanged, &ShopRoute::instance(),
        [] { ShopRoute::instance().setLocation(Router::instance().locationText()); });
    LoadedView view = loadView(context.qmlEngine(), rootView);
    if (!view)
        return attachInterfaceFailure(context, view.error);
    rootApp.release()->setParent(view.object.get());
    context.runApp(std::move(view.object));
}

// Without its stored state the app cannot sign anyone in; saying so, and
// where, beats a window that never shows.
void attachStorageFailure(engine::AppContext& context, const QString& location, const QString& error)
{
    qCCritical(lcApp).noquote() << "The local data could not be opened at" << location << ":" << error;
    LoadedView view = loadView(context.qmlEngine(), kStorageFailureView,
        {{QStringLiteral("location"), location}, {QStringLiteral("reason"), error}});
    if (!view)
        return exitWithFailure(
            QStringLiteral("Quorval could not open its local data at ") + location + QStringLiteral(": ") + error);
    context.runApp(std::move(view.object));
}

} // namespace

void registerQmlTypes()
{
    static const bool registered = [] {
        qml_register_types_Quorval_Core();
        qml_register_types_Quorval_L10n();
        qml_register_types_Quorval_Ui();
        qml_register_types_Quorval_Api();
        qml_register_types_Quorval_Connection();
        qml_register_types_Quorval_Account();
        qml_register_types_Quorval_Shop();
        qml_register_types_Quorval_Referral();
        qml_register_types_Quorval_Support();
        qml_register_types_Quorval_Shell();
        // Views and painters name the icon faces by family from the start.
        // The host's window exists already but holds no text yet; told that
        // the font database changed, it would drop its font caches and lay
        // out every text again at its first frame, for nothing.
        {
            const QSignalBlocker quiet(qApp);
            IconFont::ensureRegistered();
        }
        return true;
    }();
    Q_UNUSED(registered);
}

QUrl defaultRootView()
{
    return QUrl(QStringLiteral("qrc:/Quorval/Shell/RootApp.qml"));
}

QCoro::Task<> appMain(engine::AppContext& context, QUrl rootView)
{
    StartupTrace::instance().reset();
    setAppMessenger(&context.messenger());
    context.addShutdownCallback([] {
        // The engine's messenger goes before the app's singletons do.
        if (VmxChannel* channel = VmxChannel::existingInstance())
            channel->detachFromMessenger();
        if (ConnectivityService* connectivity = ConnectivityService::existingInstance())
            connectivity->detachFromMessenger();
        setAppMessenger(nullptr);
    });

    registerQmlTypes();
    // The shell's rail and the pull-to-refresh show the logo in the first
    // frame; scaling the large picture down holds the thread for a
    // noticeable time, so a worker does it while the start-up goes on.
    RoundedImage::prefetch(QStringLiteral("assets/logo.png"));
#ifdef QUORVAL_DEV_SEAMS
    // A development aid: screenshots of any route, theme and language.
    const LaunchOptions launch = parseLaunchOptions(context.arguments());
    applyBackendOption(launch);
    if (launch.route)
        Router::instance().setInitialLocation(*launch.route);
    // The dashboard's screenshot states.
    if (launch.dashboardState && !installDashboardDemo(*launch.dashboardState))
        qCWarning(lcApp).noquote() << "Unknown dashboard state" << *launch.dashboardState;
#endif
    // Qt Quick keeps no public knob for its decoded-image cache; the pixmap
    // cache is the nearest limit (in KiB).
    QPixmapCache::setCacheLimit(static_cast<int>(kImageCacheLimitBytes / 1024));
    // A desktop window has no system bars to draw under, so there is no
    // edge-to-edge mode to ask the platform for.

    VmxChannel& vmxChannel = VmxChannel::instance();
    auto rights = settleAdministratorRights(vmxChannel);
    if (!co_await std::move(rights))
        co_return;

    ApiService& apiService = ApiService::instance();
    auto init = apiService.initStorage();
    const StoreStatus storage = co_await std::move(init);
    if (!storage) {
        attachStorageFailure(context, apiService.storageLocation(), storage.error());
        co_return;
    }
    StartupTrace::instance().mark(QStringLiteral("storage ready"));

    // Snack bars tell a failure of the way to the backend in words, not
    // in the transport's.
    installReadableFailureTexts();
    attachRootApp(context, apiService, vmxChannel, rootView);
    // Not awaited: the first frames do not wait for the network.
    startAfterFirstFrame(context.rootView(), [&apiService] { apiService.runStartupSequence(); });
#ifdef QUORVAL_DEV_SEAMS
    if (!launch.empty()) {
        auto applied = applyLaunchOptions(launch);
        co_await std::move(applied);
    }
#endif
}

} // namespace quorval
