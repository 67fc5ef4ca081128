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
//
// It follows the user's intents: Connect, Disconnect, a zone pick and a
// route mode. An intent it acts on takes the next ticket of its round,
// which ends what the earlier ones left running (their checks, retries and
// restarts); a check or retry acts only while the ticket of the attempt that
// armed it still counts. The phase says what the flow itself runs:
//   idle        nothing;
//   connecting  the connect's fetch, build and start request;
//   checking    a start awaits its check 5 s on, or the check runs;
//   retrying    the retry's start awaits its own check;
//   changing    a pick's or a mode's rebuild and its restart.
// A pick or a mode while the tunnel moves (starting, stopping, a toggle on
// its way, or the flow connecting or changing) is remembered, the newest
// one over the older ones, and applied at the first status event that
// finds the tunnel settled.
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
    // The tunnel's status changed: a remembered change may apply now.
    void tunnelChanged();
    // The page is gone: no check runs any more.
    void stop();

    bool connectBusy() const { return connectBusy_; }
    // The busy work waits for the backend (looked for, or the configuration
    // fetched), not for the tunnel.
    bool awaitingBackend() const { return awaitingBackend_; }
    // A start from the connect button awaits its check (or its retry's).
    bool connectAttempt() const
    {
        return phase_ == Phase::connecting || phase_ == Phase::checking || phase_ == Phase::retrying;
    }
    bool routeModeBusy() const { return routeModeBusy_; }
    bool isCheckPending() const { return bool(checkTimer_); }
    bool isRetryCheckPending() const { return bool(retryCheckTimer_); }
    const std::optional<QString>& currentConfig() const { return currentConfig_; }

Q_SIGNALS:
    void changed();
    // connectBusy may have changed: the status watch follows it.
    void busyChanged();

private:
    enum class Phase { idle, connecting, checking, retrying, changing };

    // What a pick or a mode asks of the tunnel; the zone of a pick waits in
    // pickedZone_.
    struct Change {
        bool forceFetch = false;
        bool restart = false;
    };

    // The intent acted on now: every earlier one's work ends, and its ticket.
    AnswerRound::Ticket begin(Phase phase);
    // The intent whose ticket this is has done its part: the flow is idle.
    void finish(const AnswerRound::Ticket& intent);
    void clearConnectFlags();
    // A built configuration that names an outbound it lacks: the
    // configuration message instead of a start that cannot hold.
    void refuseConfig(QQuickItem* context, const QString& missing);
    QCoro::Task<> runCheckAfterStart(AnswerRound::Ticket attempt);
    QCoro::Task<> runCheckAfterRetry(AnswerRound::Ticket attempt);
    // The tunnel or the flow itself is on its way somewhere.
    bool moving() const;
    void remember(Change change);
    // Applies the remembered change once nothing moves, on the next turn
    // of the event loop (not inside the provider's own notification).
    void applyRememberedLater();
    void applyRemembered();
    // A pick or a mode that nothing holds up.
    QCoro::Task<> apply(Change change);
    QCoro::Task<> runChange(Change change, AnswerRound::Ticket intent);
    // The picked zone, stored now; the stored one without a pick.
    std::optional<QString> takeZone(const std::shared_ptr<DashboardSettings>& settings);

    DashboardScope& scope_;
    const DashboardExpiryGuard& expiry_;

    std::optional<QString> currentConfig_;
    bool connectBusy_ = false;
    bool awaitingBackend_ = false;
    std::optional<QString> pendingSave_;
    std::optional<QString> retryConfig_;
    std::unique_ptr<ClockTimer> checkTimer_;
    std::unique_ptr<ClockTimer> retryCheckTimer_;
    bool routeModeBusy_ = false;
    Phase phase_ = Phase::idle;
    // The intents' round: a newer intent ends the older ones.
    AnswerRound intents_;
    // The zone of the last pick until a rebuild has stored it.
    std::optional<std::optional<QString>> pickedZone_;
    // A change made while the tunnel moved, not yet applied.
    std::optional<Change> remembered_;
    bool applyQueued_ = false;
    // The flow's tunnel and settings at its build step, for the checks.
    std::shared_ptr<DashboardTunnel> flowTunnel_;
    std::shared_ptr<DashboardSettings> flowSettings_;
    QPointer<QQuickItem> flowContext_;
};

} // namespace quorval
