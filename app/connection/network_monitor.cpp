#include "connection/network_monitor.h"

#include "api/traced_http_client.h"
#include "connection/app_lifecycle_watch.h"
#include "connection/vmx_provider.h"
#include "core/services/connectivity_service.h"
#include "core/tunnel_status.h"

#include <memory>
#include <utility>

namespace quorval {

namespace {

std::unique_ptr<NetworkMonitor>& instanceSlot()
{
    static std::unique_ptr<NetworkMonitor> slot;
    return slot;
}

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
    lifecycleWatch_ = std::make_unique<AppLifecycleWatch>(
        [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
}

void NetworkMonitor::detach()
{
    QObject::disconnect(changes_);
    QObject::disconnect(connectivity_);
    changes_ = {};
    connectivity_ = {};
    // Its destruction takes it off the application's filters.
    lifecycleWatch_.reset();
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
    if (first && isTunnelStatus(previous, TunnelStatus::Stopped) && isTunnelStatus(status, TunnelStatus::Started))
        return;
    if (isTunnelStatus(status, TunnelStatus::Started) || isTunnelStatus(status, TunnelStatus::Stopped)
        || isTunnelStatus(status, TunnelStatus::Invalid))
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
