#pragma once

#include "connection/dashboard/dashboard_scope.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

class DashboardExpiryGuard;

// The connect button's flow: its gates (network, sign-in, membership), the
// start, the check 5 s after it with its one retry and the check after
// that; the rebuild and restart after a zone pick; the route-mode switch.
// It keeps the configuration last fetched and whether a start awaits its
// check.
class DashboardConnectFlow : public QObject {
    Q_OBJECT

public:
    struct RebuildOptions {
        std::optional<QString> zone;
        bool forceFetch = false;
        bool zoneFromSettings = false;
        bool restart = true;
    };

    static constexpr std::chrono::milliseconds kCheckDelay {5000};
    static constexpr std::chrono::milliseconds kRestartPoll {200};
    static constexpr int kRestartPolls = 20;

    // `expiry` reads the membership's expiry for the refresh before a start.
    DashboardConnectFlow(DashboardScope& scope, const DashboardExpiryGuard& expiry, QObject* parent = nullptr);

    QCoro::Task<> onConnectPressed();
    void checkAfterStart();
    void checkAfterRetry();
    QCoro::Task<> rebuildAndRestart(RebuildOptions options);
    // The route-mode choice: changeRouteMode, its failure logged.
    void setRouteMode(bool global);
    QCoro::Task<> changeRouteMode(bool global);
    // The page is gone: no check runs any more.
    void stop();

    bool connectBusy() const { return connectBusy_; }
    // The busy work waits for the backend (looked for, or the configuration
    // fetched), not for the tunnel.
    bool awaitingBackend() const { return awaitingBackend_; }
    bool connectAttempt() const { return connectAttempt_; }
    bool routeModeBusy() const { return routeModeBusy_; }
    bool isCheckPending() const { return bool(checkTimer_); }
    bool isRetryCheckPending() const { return bool(retryCheckTimer_); }
    const std::optional<QString>& currentConfig() const { return currentConfig_; }

Q_SIGNALS:
    void changed();
    // connectBusy may have changed: the status watch follows it.
    void busyChanged();

private:
    void clearConnectFlags();
    // A built configuration that names an outbound it lacks: the
    // configuration message instead of a start that cannot hold.
    void refuseConfig(QQuickItem* context, const QString& missing, bool endsAttempt);
    QCoro::Task<> runCheckAfterStart();
    QCoro::Task<> runCheckAfterRetry();
    // Waits while the tunnel is starting or stopping, for as long as a
    // restart waits for its stop; true when it has settled.
    static QCoro::Task<bool> settle(
        std::shared_ptr<DashboardTunnel> tunnel, std::shared_ptr<Clock> clock, AnswerRound::Ticket latest);

    DashboardScope& scope_;
    const DashboardExpiryGuard& expiry_;

    std::optional<QString> currentConfig_;
    bool connectAttempt_ = false;
    bool connectBusy_ = false;
    bool awaitingBackend_ = false;
    std::optional<QString> pendingSave_;
    std::optional<QString> retryConfig_;
    std::unique_ptr<ClockTimer> checkTimer_;
    std::unique_ptr<ClockTimer> retryCheckTimer_;
    bool routeModeBusy_ = false;
    // The rebuilds' round: a newer one ends the older ones.
    AnswerRound rebuildRound_;
    // The zone of the last pick until a rebuild has stored it.
    std::optional<std::optional<QString>> pickedZone_;
    // A rebuild stopped the tunnel to start it again and has not yet.
    bool restartPending_ = false;
    // The flow's tunnel and settings at its build step, for the checks.
    std::shared_ptr<DashboardTunnel> flowTunnel_;
    std::shared_ptr<DashboardSettings> flowSettings_;
    QPointer<QQuickItem> flowContext_;
};

} // namespace quorval
