#pragma once

#include "api/tunnel_control.h"
#include "connection/vmx_service_log.h"
#include "core/clock.h"
#include "core/tunnel_status.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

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

// The app's model of the tunnel: its status as the host reports it, whether
// a start or stop is under way, the start and stop with the permission
// flow, the route-mode switch while connected, the rule-set refresh of a
// connected period, and the service log read from the host's log file.
class VmxProvider : public QObject, public TunnelControl {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool canToggle READ canToggle NOTIFY changed)
    Q_PROPERTY(bool isSimulation READ isSimulation CONSTANT)
    Q_PROPERTY(quorval::ServiceLogLines* logLines READ logLines CONSTANT)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kLogTailInterval {1000};
    static constexpr std::chrono::milliseconds kRuleSetRefreshDelay {600'000};
    static constexpr std::chrono::milliseconds kPermissionSettle {800};

    struct Options {
        // The system clock when null.
        std::shared_ptr<Clock> clock;
        // Starts the rule-set refresh without waiting for it; the rule-set
        // files' own refresh when null.
        std::function<void()> refreshRuleSets;
    };

    // Follows the channel's status events, asks once for the current status
    // and for the host's log file, and follows the app's return to the
    // foreground.
    explicit VmxProvider(VmxChannel& channel, QObject* parent = nullptr);
    VmxProvider(VmxChannel& channel, Options options, QObject* parent = nullptr);
    ~VmxProvider() override;

    const QString& status() const override { return status_; }
    bool isLoading() const { return isLoading_; }
    bool canToggle() const;
    bool isSimulation() const { return false; }
    // A copy: the list goes on growing.
    QStringList logs() const { return log_.logs(); }
    // The lines for the views, which follow it row by row.
    ServiceLogLines* logLines() const { return log_.lines(); }
    VmxChannel& channel() const { return channel_; }
    const VmxServiceLog& serviceLog() const { return log_; }
    bool isDisposed() const { return disposed_; }
    const std::optional<std::chrono::milliseconds>& startedAt() const { return startedAt_; }
    bool ruleSetRefreshDone() const { return ruleSetRefreshDone_; }

    // Starts the tunnel with `config` (the stored text: base64 of UTF-8
    // JSON), or stops it; completes when the host has answered, not when the
    // tunnel is up. Failures show a snack bar on `context` while it lives;
    // without one nothing is shown.
    QCoro::Task<> toggleVmx(QQuickItem* context, std::optional<QString> config = std::nullopt);
    QCoro::Task<> toggleVmx(std::optional<QString> config) override;
    // Asks the host for the status; the answer is dropped when a toggle ran
    // or the status changed while it was awaited.
    QCoro::Task<> refreshStatus();
    // Global sends everything through the proxy, else the domestic split
    // goes direct; false without asking unless connected.
    QCoro::Task<bool> switchRouteMode(bool global);

    // Asks the host for its log file and tails it once a second.
    QCoro::Task<> initLogFile();
    QCoro::Task<> readNewLogBytes() { return log_.readNewLogBytes(); }
    void appendLogChunk(const QString& text) { log_.appendLogChunk(text); }
    QCoro::Task<> clearLogs() { return log_.clearLogs(); }
    Q_INVOKABLE QString exportLogs() const;

    // The line under the state word and the state word itself, in the
    // language of the view.
    Q_INVOKABLE QString actionText(QObject* view) const;
    Q_INVOKABLE QString stateText(QObject* view) const;
    QColor statusColor() const;

    // Only the return to the foreground acts: a status poll, then the
    // rule-set refresh a connected period missed meanwhile.
    QCoro::Task<> didChangeAppLifecycleState(Qt::ApplicationState state);
    // Stops the timers, the status events and the lifecycle; whatever is
    // still awaiting an answer does nothing more. Also run on destruction.
    void dispose();

    // Each text of the status stream.
    void onStatusEvent(const QString& status);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> startTunnel(QPointer<QQuickItem> context, std::optional<QString> config);
    QCoro::Task<> stopTunnel();
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
    // Sets the status and the loading flag it implies, with the connected
    // period's start and its rule-set timer; `fromPoll` keeps a known
    // start.
    void applyStatus(const QString& status, bool fromPoll);
    void armRuleSetTimer();
    void onRuleSetTimer();
    void startRuleSetRefresh();
    void showError(const QPointer<QQuickItem>& context, const QString& message) const;

    VmxChannel& channel_;
    std::shared_ptr<Clock> clock_;
    std::function<void()> refreshRuleSets_;
    QString status_ = tunnelStatusText(TunnelStatus::Stopped);
    bool isLoading_ = false;
    // A toggle is between its start and its last answer; counted, so that a
    // poll sees one that came and went while it waited.
    bool toggling_ = false;
    std::uint64_t toggleRuns_ = 0;
    bool disposed_ = false;
    std::optional<std::chrono::milliseconds> startedAt_;
    bool ruleSetRefreshDone_ = false;
    VmxServiceLog log_;
    std::unique_ptr<ClockTimer> tailTimer_;
    std::unique_ptr<ClockTimer> ruleSetTimer_;
    QMetaObject::Connection statusEvents_;
    QMetaObject::Connection lifecycle_;
};

// The VmxProvider of the root view's tree, or null without one; as
// findSettingsProvider (core/provider_tree.h).
VmxProvider* findVmxProvider();

} // namespace quorval
