#include "connection/dashboard/dashboard_connect_flow.h"

#include "api/failure_texts.h"
#include "connection/config/config_pipeline.h"
#include "connection/dashboard/dashboard_expiry_guard.h"
#include "l10n/app_localizations.h"

#include <exception>

namespace quorval {

namespace status = dashboard_status;

namespace {

// A configuration missing because the backend could not be asked is told as
// why it could not (the computer's date, its silence), not as one it refused.
QString missingConfigMessage(const DashboardApi& api, const AppLocalizations& texts)
{
    if (api.clockBlocksBackend())
        return texts.computerDateTimeWrong();
    if (api.configFetchFailedInTransport())
        return discoveryFailureMessages(texts).serverUnreachable;
    return texts.serviceConfigurationNotAvailable();
}

} // namespace

DashboardConnectFlow::DashboardConnectFlow(DashboardScope& scope, const DashboardExpiryGuard& expiry, QObject* parent)
    : QObject(parent)
    , scope_(scope)
    , expiry_(expiry)
{
}

void DashboardConnectFlow::stop()
{
    checkTimer_.reset();
    retryCheckTimer_.reset();
}

void DashboardConnectFlow::clearConnectFlags()
{
    connectBusy_ = false;
    connectAttempt_ = false;
    awaitingBackend_ = false;
    Q_EMIT changed();
    Q_EMIT busyChanged();
}

void DashboardConnectFlow::refuseConfig(QQuickItem* context, const QString& missing, bool endsAttempt)
{
    // Never handed to the core, which would fail the start on it, twice.
    if (const auto environment = scope_.services.environment) {
        environment->log(QStringLiteral("[Dashboard] configuration refused: no outbound ") + missing);
        environment->showMessage(
            context, DashboardMessageKind::error, DashboardScope::texts(context).serviceConfigurationNotAvailable());
    }
    if (endsAttempt)
        clearConnectFlags();
}

QCoro::Task<> DashboardConnectFlow::onConnectPressed()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const DashboardServices services = scope_.services;
    const QPointer<QQuickItem> context = scope_.view;
    if (!services.tunnel || !services.environment)
        co_return;
    const auto tunnel = services.tunnel;
    const auto api = services.api;
    const auto settings = services.settings;
    const auto environment = services.environment;
    const bool wasStarted = tunnel->status() == status::started;
    // Read at each use: the language may change during a wait.
    const auto texts = [&context]() -> const AppLocalizations& { return DashboardScope::texts(context); };

    auto asking = environment->connectivity();
    const std::optional<QStringList> kinds = co_await std::move(asking);
    // A failed query counts as online.
    const bool online = !kinds || (!kinds->isEmpty() && kinds->count(QStringLiteral("none")) < kinds->size());
    if (!shown || !context)
        co_return;
    if (!online) {
        environment->showMessage(context, DashboardMessageKind::error, texts().noNetworkConnection());
        co_return;
    }
    if (wasStarted) {
        // The user's own stop: no rebuild brings the tunnel up again.
        restartPending_ = false;
        auto stopping = tunnel->toggleVmx(context, currentConfig_);
        Q_UNUSED(stopping);
        co_return;
    }
    if (!api) {
        environment->showMessage(context, DashboardMessageKind::error, texts().somethingWentWrong());
        co_return;
    }
    // A backend missed at the start is looked for first; the button is
    // busy meanwhile, so that a second press starts nothing.
    connectBusy_ = true;
    awaitingBackend_ = true;
    Q_EMIT changed();
    Q_EMIT busyChanged();
    auto reaching = api->reachBackend();
    co_await std::move(reaching);
    if (!shown)
        co_return;
    connectBusy_ = false;
    awaitingBackend_ = false;
    Q_EMIT changed();
    Q_EMIT busyChanged();
    if (!context)
        co_return;
    if (!api->isLoggedIn() && api->clockBlocksBackend()) {
        // No sign-in can help while the computer's date is wrong.
        environment->showMessage(context, DashboardMessageKind::error, texts().computerDateTimeWrong());
        co_return;
    }
    if (!api->isLoggedIn()) {
        environment->showMessage(context, DashboardMessageKind::warning, texts().pleaseLoginToContinue());
        environment->go(QStringLiteral("/profile?showLoginGuide=true"));
        co_return;
    }
    if (!api->isMembership() && api->isMembershipExpired()) {
        environment->showMessage(context, DashboardMessageKind::warning, texts().pleaseActivateMembership());
        environment->go(QStringLiteral("/shop"));
        co_return;
    }

    // The membership is refreshed before the start when its expiry passed.
    if (expiry_.expiryHasPassed(expiry_.membershipExpiry())) {
        bool refreshed = true;
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
        } catch (...) {
            refreshed = false;
            environment->log(QStringLiteral("[Dashboard] membership refresh before connect failed: ")
                + DashboardScope::errorText(std::current_exception()));
        }
        if (!shown)
            co_return;
        // The answer decides, judged by the backend's clock: a membership
        // it says runs is not turned away for the local clock's sake.
        if (refreshed && !expiry_.backendSaysRunning()) {
            if (context) {
                environment->showMessage(
                    context, DashboardMessageKind::warning, texts().membershipExpiredRenewToContinue());
                environment->go(QStringLiteral("/shop"));
            }
            co_return;
        }
    }
    if (!shown || !context)
        co_return;

    // An earlier start's attempt, still waiting for its check.
    const bool earlierAttempt = connectAttempt_;
    connectAttempt_ = true;
    connectBusy_ = true;
    // The connecting notice is about the tunnel: a backend slow to hand out
    // the configuration is not the first connection it explains.
    awaitingBackend_ = true;
    Q_EMIT changed();
    Q_EMIT busyChanged();

    std::optional<QString> config;
    try {
        auto fetching = api->getConfig();
        config = co_await std::move(fetching);
    } catch (...) {
        config.reset();
    }
    if (!shown)
        co_return;
    awaitingBackend_ = false;
    Q_EMIT busyChanged();
    if (!DashboardScope::nonEmpty(config))
        config = currentConfig_;
    if (!context) {
        clearConnectFlags();
        co_return;
    }
    if (!DashboardScope::nonEmpty(config)) {
        environment->showMessage(context, DashboardMessageKind::error, missingConfigMessage(*api, texts()));
        clearConnectFlags();
        co_return;
    }

    const std::optional<QString> zone = settings ? settings->selectedZone() : std::nullopt;
    const bool global = settings && settings->routeModeGlobal();
    auto building = environment->buildConfig(*config, global, zone);
    const QString built = co_await std::move(building);
    if (!shown)
        co_return;
    if (const auto missing = missingDefaultOutbound(built)) {
        refuseConfig(context, *missing, true);
        co_return;
    }
    currentConfig_ = config;
    pendingSave_ = config;
    flowTunnel_ = tunnel;
    flowSettings_ = settings;
    flowContext_ = context;
    if (!context) {
        clearConnectFlags();
        co_return;
    }

    // A second press during the gates may have started the tunnel meanwhile:
    // a toggle now would stop it again. The start that brought it up keeps
    // its attempt, so that its check still retries a start that does not hold.
    if (status::isUp(tunnel->status())) {
        connectBusy_ = false;
        connectAttempt_ = earlierAttempt;
        Q_EMIT changed();
        Q_EMIT busyChanged();
        co_return;
    }

    // A new session's log: the last one's lines stay readable until here.
    auto clearing = tunnel->clearLogs();
    co_await std::move(clearing);
    if (!shown)
        co_return;

    checkTimer_.reset();
    retryCheckTimer_.reset();
    try {
        auto starting = tunnel->toggleVmx(context, built);
        co_await std::move(starting);
    } catch (...) {
        // The provider reports its own failures.
    }
    if (!shown)
        co_return;
    connectBusy_ = false;
    Q_EMIT changed();
    Q_EMIT busyChanged();
    checkTimer_.reset();
    retryCheckTimer_.reset();
    checkTimer_ = scope_.clock->callAfter(kCheckDelay, [this] { checkAfterStart(); });
}

void DashboardConnectFlow::checkAfterStart()
{
    auto check = runCheckAfterStart();
    Q_UNUSED(check);
}

QCoro::Task<> DashboardConnectFlow::runCheckAfterStart()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    checkTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : scope_.services.tunnel;
    const auto api = scope_.services.api;
    const auto environment = scope_.services.environment;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel || !environment)
        co_return;
    // Read at each use: the language may change during a wait.
    const auto texts = [&context]() -> const AppLocalizations& { return DashboardScope::texts(context); };
    const QString now = tunnel->status();

    if (now == status::started) {
        if (pendingSave_ && shown && api) {
            const QString save = *pendingSave_;
            auto saving = api->saveEncodedConfig(save);
            co_await std::move(saving);
            if (!shown)
                co_return;
            pendingSave_.reset();
            connectAttempt_ = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (now != status::stopped || !connectAttempt_)
        co_return;

    bool expired = true;
    // A refresh that got no answer (or whose session was refused) says
    // nothing of the membership: the retry goes on with the stored
    // configuration, as the connect flow does.
    bool answered = true;
    if (api) {
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
            expired = api->isCachedMembershipExpired();
        } catch (...) {
            answered = false;
            expired = false;
            environment->log(QStringLiteral("[Dashboard] membership refresh after a failed start failed: ")
                + DashboardScope::errorText(std::current_exception()));
        }
    }
    if (!shown)
        co_return;
    if (!answered && !api->isLoggedIn()) {
        // Signed out meanwhile: the sign-in flow speaks, the retry does not.
        connectAttempt_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (expired) {
        connectAttempt_ = false;
        Q_EMIT changed();
        if (context) {
            environment->showMessage(
                context, DashboardMessageKind::warning, texts().membershipExpiredRenewToContinue());
            environment->go(QStringLiteral("/shop"));
        }
        co_return;
    }

    std::optional<QString> fresh;
    if (!answered) {
        fresh = currentConfig_;
    } else {
        try {
            auto fetching = api->fetchUnsavedConfig();
            fresh = co_await std::move(fetching);
        } catch (...) {
            fresh.reset();
        }
    }
    if (!shown)
        co_return;
    if (DashboardScope::nonEmpty(fresh) && context) {
        const auto settings = flowSettings_;
        const std::optional<QString> zone = settings ? settings->selectedZone() : std::nullopt;
        const bool global = settings && settings->routeModeGlobal();
        auto building = environment->buildConfig(environment->disableCacheFile(*fresh), global, zone);
        const QString built = co_await std::move(building);
        if (!shown)
            co_return;
        // A press while the retry was on its way may have brought the tunnel
        // up: the retry's toggle would stop it. That start's own check
        // follows it, with the attempt left as it is.
        if (status::isUp(tunnel->status()))
            co_return;
        if (const auto missing = missingDefaultOutbound(built)) {
            refuseConfig(context, *missing, true);
            co_return;
        }
        currentConfig_ = fresh;
        retryConfig_ = fresh;
        if (context) {
            auto starting = tunnel->toggleVmx(context, built);
            Q_UNUSED(starting);
            retryCheckTimer_.reset();
            retryCheckTimer_ = scope_.clock->callAfter(kCheckDelay, [this] { checkAfterRetry(); });
        }
        co_return;
    }
    connectAttempt_ = false;
    Q_EMIT changed();
    if (context)
        environment->showMessage(context, DashboardMessageKind::error, texts().connectionFailed());
}

void DashboardConnectFlow::checkAfterRetry()
{
    auto check = runCheckAfterRetry();
    Q_UNUSED(check);
}

QCoro::Task<> DashboardConnectFlow::runCheckAfterRetry()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    retryCheckTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : scope_.services.tunnel;
    const auto api = scope_.services.api;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel)
        co_return;
    if (tunnel->status() == status::started && retryConfig_ && shown && api) {
        const QString save = *retryConfig_;
        auto saving = api->saveEncodedConfig(save);
        co_await std::move(saving);
        if (!shown)
            co_return;
        retryConfig_.reset();
        connectAttempt_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (!shown)
        co_return;
    retryConfig_.reset();
    connectAttempt_ = false;
    Q_EMIT changed();
    scope_.message(context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
}

QCoro::Task<> DashboardConnectFlow::rebuildAndRestart(RebuildOptions options)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const DashboardServices services = scope_.services;
    const QPointer<QQuickItem> context = scope_.view;
    if (!services.api || !services.api->isLoggedIn() || !services.environment)
        co_return;
    // The last pick or mode wins: this rebuild ends every older one's round.
    const AnswerRound::Ticket latest = rebuildRound_.next();
    const auto api = services.api;
    const auto environment = services.environment;
    const auto clock = scope_.clock;
    if (!options.zoneFromSettings)
        pickedZone_ = options.zone;

    std::optional<QString> config;
    try {
        auto fetching = options.forceFetch ? api->fetchConfigNow() : api->getConfig();
        config = co_await std::move(fetching);
    } catch (...) {
        config.reset();
    }
    if (!shown || !latest)
        co_return;
    if (!DashboardScope::nonEmpty(config)) {
        pickedZone_.reset();
        environment->showMessage(
            context, DashboardMessageKind::error, missingConfigMessage(*api, DashboardScope::texts(context)));
        co_return;
    }
    // A pick whose rebuild a newer one ended before it stored the zone is
    // still the user's choice: the newer rebuild stores and builds it.
    std::optional<QString> zone;
    if (pickedZone_) {
        zone = *pickedZone_;
        pickedZone_.reset();
        if (services.settings) {
            auto storing = services.settings->setSelectedZone(zone);
            Q_UNUSED(storing);
        }
    } else {
        zone = services.settings ? services.settings->selectedZone() : std::nullopt;
    }
    const bool global = services.settings && services.settings->routeModeGlobal();
    auto building = environment->buildConfig(*config, global, zone);
    const QString built = co_await std::move(building);
    if (!shown || !latest)
        co_return;
    if (const auto missing = missingDefaultOutbound(built)) {
        refuseConfig(context, *missing, false);
        co_return;
    }
    currentConfig_ = config;

    const auto tunnel = services.tunnel;
    // An older rebuild that stopped the tunnel to restart it leaves that
    // start to this one, whatever this one's own option says.
    if (!tunnel || (!options.restart && !restartPending_))
        co_return;
    try {
        // A tunnel coming up or going down is let settle first: the change
        // applies to where it lands.
        auto settling = settle(tunnel, clock, latest);
        const bool settled = co_await std::move(settling);
        if (!shown || !latest)
            co_return;
        if (!settled) {
            restartPending_ = false;
            environment->log(QStringLiteral("Error restarting service with new config: the tunnel did not settle"));
            environment->showMessage(
                context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
            co_return;
        }
        if (options.restart && tunnel->status() == status::started) {
            restartPending_ = true;
            auto stopping = tunnel->toggleVmx(context, std::nullopt);
            co_await std::move(stopping);
            for (int wait = 0; wait < kRestartPolls && tunnel->status() != status::stopped; ++wait) {
                if (!latest)
                    co_return;
                auto pause = DashboardScope::pause(clock, kRestartPoll);
                co_await std::move(pause);
            }
        } else if (!restartPending_ || tunnel->status() != status::stopped) {
            // Down by the user's own stop, or not up at all: the next connect builds again.
            co_return;
        }
        if (!latest)
            co_return;
        if (tunnel->status() == status::stopped) {
            if (shown) {
                restartPending_ = false;
                auto starting = tunnel->toggleVmx(context, built);
                co_await std::move(starting);
            }
        } else if (shown) {
            restartPending_ = false;
            // Not silently down: the restart did not get through.
            environment->log(QStringLiteral("Error restarting service with new config: the tunnel did not stop"));
            environment->showMessage(
                context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
        }
    } catch (...) {
        restartPending_ = false;
        environment->log(QStringLiteral("Error restarting service with new config: ")
            + DashboardScope::errorText(std::current_exception()));
        if (shown)
            environment->showMessage(
                context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
    }
}

QCoro::Task<bool> DashboardConnectFlow::settle(
    std::shared_ptr<DashboardTunnel> tunnel, std::shared_ptr<Clock> clock, AnswerRound::Ticket latest)
{
    const auto moving = [&tunnel] {
        const QString now = tunnel->status();
        return now == status::starting || now == status::stopping;
    };
    for (int wait = 0; wait < kRestartPolls && moving() && latest; ++wait) {
        auto pause = DashboardScope::pause(clock, kRestartPoll);
        co_await std::move(pause);
    }
    co_return !moving();
}

void DashboardConnectFlow::setRouteMode(bool global)
{
    [](DashboardConnectFlow* flow, AnswerRound::Ticket shown, bool global) -> QCoro::Task<> {
        const auto environment = flow->scope_.services.environment;
        try {
            auto changing = flow->changeRouteMode(global);
            co_await std::move(changing);
        } catch (...) {
            if (shown && environment) {
                environment->log(QStringLiteral("[Dashboard] route mode change failed: ")
                    + DashboardScope::errorText(std::current_exception()));
            }
        }
    }(this, scope_.ticket(), global);
}

QCoro::Task<> DashboardConnectFlow::changeRouteMode(bool global)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const auto settings = scope_.services.settings;
    const auto tunnel = scope_.services.tunnel;
    if (!settings || settings->routeModeGlobal() == global)
        co_return;
    const bool wasStarted = tunnel && tunnel->status() == status::started;
    // A tunnel coming up or going down cannot switch live: the mode is
    // applied by a restart once it has settled.
    const bool settling = tunnel && (tunnel->status() == status::starting || tunnel->status() == status::stopping);
    routeModeBusy_ = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        auto storing = settings->setRouteModeGlobal(global);
        co_await std::move(storing);
        bool switchedLive = true;
        if (shown && wasStarted) {
            auto switching = tunnel->switchRouteMode(global);
            switchedLive = co_await std::move(switching);
        }
        if (shown) {
            // Without the live switch the mode takes effect only by a restart.
            auto rebuilding = rebuildAndRestart({std::nullopt, true, true, (wasStarted && !switchedLive) || settling});
            co_await std::move(rebuilding);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown) {
        routeModeBusy_ = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorval
