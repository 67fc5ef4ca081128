#pragma once

#include "connection/vmx_provider.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// Watches the machine's network interfaces, the tunnel status and the
// app's return from the background, and drops the shared HTTP client's
// pooled connections when the path to the network may have changed, so the
// next request opens fresh ones; process-wide.
class NetworkMonitor {
public:
    using StatusReader = std::function<QString()>;
    // Monotonic time in milliseconds.
    using Clock = std::function<std::chrono::milliseconds()>;

    static constexpr std::chrono::milliseconds kMinResetInterval {1000};

    static NetworkMonitor& instance();
    static void resetInstanceForTesting();

    NetworkMonitor();
    ~NetworkMonitor();
    NetworkMonitor(const NetworkMonitor&) = delete;
    NetworkMonitor& operator=(const NetworkMonitor&) = delete;

    // Replaces any earlier attachment.
    void attach(VmxProvider& vmx, StatusReader readStatus);
    void detach();

    VmxProvider* vmxProvider() const { return vmx_; }
    const QString& lastStatus() const { return lastStatus_; }

    // The handlers, run on the UI thread.
    void onConnectivityChanged(const QStringList& kinds);
    void onTunnelChanged();
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // Drops the pooled connections, unless the last drop is less than the
    // minimum interval ago: then the trigger is dropped, not postponed.
    void resetConnectionsOnNetworkChange(const QString& reason);

    void setClockForTesting(Clock clock);

private:
    QPointer<VmxProvider> vmx_;
    StatusReader readStatus_;
    QString lastStatus_;
    bool statusSeen_ = false;
    std::optional<QSet<QString>> lastInterfaces_;
    bool backgrounded_ = false;
    std::optional<std::chrono::milliseconds> lastResetAt_;
    Clock clock_;
    QMetaObject::Connection changes_;
    QMetaObject::Connection connectivity_;
    // Follows the platform's notifications and the window's trips to the
    // task bar while attached.
    std::unique_ptr<QObject> lifecycleWatch_;
};

} // namespace quorval
