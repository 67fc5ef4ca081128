#pragma once

#include "connection/vmx_provider.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quorval {

// Watches the network and the tunnel status, so the HTTP client can drop
// pooled connections that a change has killed; process-wide.
class NetworkMonitor {
public:
    using StatusReader = std::function<QString()>;

    static NetworkMonitor& instance();
    static void resetInstanceForTesting();

    NetworkMonitor();
    ~NetworkMonitor();

    // Replaces any earlier attachment.
    void attach(VmxProvider& vmx, StatusReader readStatus);
    void detach();

    VmxProvider* vmxProvider() const { return vmx_; }
    const QString& lastStatus() const { return lastStatus_; }

private:
    QPointer<VmxProvider> vmx_;
    StatusReader readStatus_;
    QString lastStatus_;
    QMetaObject::Connection changes_;
};

} // namespace quorval
