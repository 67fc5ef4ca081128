#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorval {

// What the API layer needs of the tunnel, which the connection area above
// it runs: its status, so a guest account is never made through a running
// tunnel and a sign-in leaves outside it, and the toggle that stops it. The
// shell hands ApiProvider the connection's VmxProvider as this.
class TunnelControl {
public:
    // The status text (tunnelStatusText, core/tunnel_status.h).
    virtual const QString& status() const = 0;
    // Starts the tunnel with a configuration, or stops a running one.
    virtual QCoro::Task<> toggleVmx(std::optional<QString> config) = 0;

protected:
    ~TunnelControl() = default;
};

} // namespace quorval
