#include "connection/network_monitor.h"

#include "api/traced_http_client.h"
#include "connection/vmx_provider.h"
#include "shell/services/connectivity_service.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <memory>
#include <utility>

namespace quorval {

namespace {

std::unique_ptr<NetworkMonitor>& instanceSlot()
{
    static std::unique_ptr<NetworkMonitor> slot;
    return slot;
}

// A desktop platform never reports the app as hidden or suspended, and it
// turns inactive whenever another program has the focus. The window going
// to the task bar is the app leaving the foreground, and coming back from
// there is its return.
class MinimiseWatch final : public QObject {
public:
    explicit MinimiseWatch(std::function<void(Qt::ApplicationState)> report)
        : report_(std::move(report))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange)
            return false;
        const auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isTopLevel())
            return false;
        const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
        const bool is = window->windowStates().testFlag(Qt::WindowMinimized);
        if (is && !was)
            report_(Qt::ApplicationHidden);
        else if (was && !is)
            report_(Qt::ApplicationActive);
        return false;
    }

private:
    std::function<void(Qt::ApplicationState)> report_;
};

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

NetworkMonitor& NetworkMonitor::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<NetworkMonitor>();
    return *slot;
}

void NetworkMonitor::resetInstanceForTesting()
{
    instanceSlot().reset();
}

NetworkMonitor::NetworkMonitor()
    : clock_(steadyNow)
{
}

NetworkMonitor::~NetworkMonitor()
{
    detach();
}

void NetworkMonitor::setClockForTesting(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(steadyNow);
}

void NetworkMonitor::attach(VmxProvider& vmx, StatusReader readStatus)
{
    detach();
    vmx_ = &vmx;
    readStatus_ = std::move(readStatus);
    lastStatus_ = readStatus_ ? readStatus_() : QString();
    statusSeen_ = false;
    lastInterfaces_.reset();
    backgrounded_ = false;

    changes_ = QObject::connect(&vmx, &VmxProvider::changed, &vmx, [this] { onTunnelChanged(); });

    // Without the stream the monitor still follows the tunnel and the
    // lifecycle; its errors say nothing about the interfaces.
    try {
        ConnectivityService& connectivity = ConnectivityService::instance();
        connectivity_ = QObject::connect(&connectivity, &ConnectivityService::connectivityChanged, &connectivity,
            [this](const QStringList& kinds) { onConnectivityChanged(kinds); });
    } catch (...) {
        connectivity_ = {};
    }

    // Away from the foreground, as the platform says or as the window's trip
    // to the task bar says, the connections may have gone stale meanwhile.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycle_ = QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
        minimiseWatch_ = std::make_unique<MinimiseWatch>(
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
        app->installEventFilter(minimiseWatch_.get());
    }
}

void NetworkMonitor::detach()
{
    QObject::disconnect(changes_);
    QObject::disconnect(connectivity_);
    QObject::disconnect(lifecycle_);
    changes_ = {};
    connectivity_ = {};
    lifecycle_ = {};
    // Its destruction takes it off the application's filters.
    minimiseWatch_.reset();
    vmx_.clear();
    readStatus_ = nullptr;
}

void NetworkMonitor::onConnectivityChanged(const QStringList& kinds)
{
    // The tunnel's own interface comes and goes with the tunnel, which is
    // watched on its own; "other" is an ordinary interface here.
    QSet<QString> interfaces;
    for (const QString& kind : kinds) {
        if (kind != QLatin1String("vpn"))
            interfaces.insert(kind);
    }
    const std::optional<QSet<QString>> before = std::exchange(lastInterfaces_, std::move(interfaces));
    if (!before || *before == *lastInterfaces_)
        return;
    resetConnectionsOnNetworkChange(QStringLiteral("network-changed"));
}

void NetworkMonitor::onTunnelChanged()
{
    if (!readStatus_)
        return;
    const QString status = readStatus_();
    if (status == lastStatus_)
        return;
    const QString previous = std::exchange(lastStatus_, status);
    const bool first = !std::exchange(statusSeen_, true);
    // Right after attaching, a running tunnel reported by the first status
    // answer is not a change of path.
    if (first && previous == QLatin1String("STOPPED") && status == QLatin1String("STARTED"))
        return;
    if (status == QLatin1String("STARTED") || status == QLatin1String("STOPPED") || status == QLatin1String("INVALID"))
        resetConnectionsOnNetworkChange(QStringLiteral("tunnel-") + status);
}

void NetworkMonitor::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
        backgrounded_ = true;
        break;
    case Qt::ApplicationInactive:
        break;
    case Qt::ApplicationActive:
        if (backgrounded_) {
            backgrounded_ = false;
            resetConnectionsOnNetworkChange(QStringLiteral("app-resumed"));
        }
        break;
    }
}

void NetworkMonitor::resetConnectionsOnNetworkChange(const QString& reason)
{
    // Every reason drops the same connections; it only names the trigger.
    Q_UNUSED(reason);
    const std::chrono::milliseconds now = clock_();
    if (lastResetAt_) {
        const auto since = now - *lastResetAt_;
        // A clock that went back does not hold the reset off.
        if (since >= std::chrono::milliseconds::zero() && since < kMinResetInterval)
            return;
    }
    lastResetAt_ = now;
    try {
        resetSharedHttpClient();
    } catch (...) {
        // The next request may reuse a stale connection and fail; nothing
        // here could do better.
    }
}

} // namespace quorval
