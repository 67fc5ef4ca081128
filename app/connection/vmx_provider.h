#pragma once

#include "api/tunnel_control.h"
#include "core/tunnel_status.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorval {

class VmxChannel;
class VmxProvider;

// What the connection area asks of the root view's provider tree (the
// shell's): its VmxProvider, made on first use.
class VmxProviderSource {
public:
    virtual VmxProvider& vmxProvider() = 0;

protected:
    ~VmxProviderSource() = default;
};

// The app's model of the tunnel: its status as the host reports it and
// whether a start or stop is under way.
class VmxProvider : public QObject, public TunnelControl {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool canToggle READ canToggle NOTIFY changed)
    Q_PROPERTY(bool isSimulation READ isSimulation CONSTANT)

public:
    // Follows the channel's status events and asks once for the current
    // status.
    explicit VmxProvider(VmxChannel& channel, QObject* parent = nullptr);
    ~VmxProvider() override;

    const QString& status() const override { return status_; }
    bool isLoading() const { return isLoading_; }
    bool canToggle() const;
    bool isSimulation() const { return false; }
    VmxChannel& channel() const { return channel_; }

    // Starts the tunnel with the stored configuration, or stops it;
    // completes when the host has answered, not when the tunnel is up.
    QCoro::Task<> toggleVmx(std::optional<QString> config = std::nullopt) override;
    QCoro::Task<> refreshStatus();

Q_SIGNALS:
    void changed();

private:
    void onStatusEvent(const QString& status);

    VmxChannel& channel_;
    QString status_ = tunnelStatusText(TunnelStatus::Stopped);
    bool isLoading_ = false;
    bool disposed_ = false;
};

// The VmxProvider of the root view's tree, or null without one; as
// findSettingsProvider (core/provider_tree.h).
VmxProvider* findVmxProvider();

} // namespace quorval
