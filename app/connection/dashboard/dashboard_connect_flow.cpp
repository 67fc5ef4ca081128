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
    intents_.close();
    checkTimer_.reset();
    retryCheckTimer_.reset();
    remembered_.reset();
}

AnswerRound::Ticket DashboardConnectFlow::begin(Phase phase)
{
    checkTimer_.reset();
    retryCheckTimer_.reset();
    pendingSave_.reset();
    retryConfig_.reset();
    phase_ = phase;
    Q_EMIT changed();
    return intents_.next();
}

void DashboardConnectFlow::finish(const AnswerRound::Ticket& intent)
{
    if (!intent)
        return;
    phase_ = Phase::idle;
    Q_EMIT changed();
    applyRememberedLater();
}

void DashboardConnectFlow::clearConnectFlags()
{
    connectBusy_ = false;
    awaitingBackend_ = false;
    phase_ = Phase::idle;
    Q_EMIT changed();
    Q_EMIT busyChanged();
    applyRememberedLater();
}

void DashboardConnectFlow::refuseConfig(QQuickItem* context, const QString& missing)
{
    // Never handed to the core, which would fail the start on it, twice.
    if (const auto environment = scope_.services.environment) {
        environment->log(QStringLiteral("[Dashboard] configuration refused: no outbound ") + missing);
        environment->showMessage(
            context, DashboardMessageKind::error, DashboardScope::texts(context).serviceConfigurationNotAvailable());
    }
}

std::optional<QString> DashboardConnectFlow::takeZone(const std::shared_ptr<DashboardSettings>& settings)
{
    if (!pickedZone_)
        return settings ? settings->selectedZone() : std::nullopt;
    const std::optional<QString> zone = *pickedZone_;
    pickedZone_.reset();
    if (settings) {
        auto storing = settings->setSelectedZone(zone);
        Q_UNUSED(storing);
    }
    return zone;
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
        // The user's own stop wins: no check, retry or restart of an earlier
        // intent brings the tunnel up again. A pick not yet applied is still
        // the zone the next connect carries.
        remembered_.reset();
        takeZone(settings);
        begin(Phase::idle);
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

    // The Connect intent: an earlier start's attempt still waiting for its
    // check ends here, as does a change still waiting (this build carries
    // the newest zone and mode).
    const bool earlierAttempt = connectAttempt();
    remembered_.reset();
    const AnswerRound::Ticket intent = begin(Phase::connecting);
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
    // A newer intent owns the flags from here.
    if (!shown || !intent)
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

    // A pick made during the fetch is built here; a mode made then still
    // wants its own fetch, so it stays for the tunnel once it is up.
    if (remembered_ && !remembered_->forceFetch)
        remembered_.reset();
    const std::optional<QString> zone = takeZone(settings);
    const bool global = settings && settings->routeModeGlobal();
    auto building = environment->buildConfig(*config, global, zone);
    const QString built = co_await std::move(building);
    if (!shown || !intent)
        co_return;
    if (const auto missing = missingDefaultOutbound(built)) {
        refuseConfig(context, *missing);
        clearConnectFlags();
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
    // an attempt, so that a check still retries a start that does not hold.
    if (status::isUp(tunnel->status())) {
        connectBusy_ = false;
        phase_ = earlierAttempt ? Phase::checking : Phase::idle;
        if (earlierAttempt)
            checkTimer_ = scope_.clock->callAfter(kCheckDelay, [this] { checkAfterStart(); });
        Q_EMIT changed();
        Q_EMIT busyChanged();
        applyRememberedLater();
        co_return;
    }

    // A new session's log: the last one's lines stay readable until here.
    auto clearing = tunnel->clearLogs();
    co_await std::move(clearing);
    if (!shown || !intent)
        co_return;

    try {
        auto starting = tunnel->toggleVmx(context, built);
        co_await std::move(starting);
    } catch (...) {
        // The provider reports its own failures.
    }
    if (!shown || !intent)
        co_return;
    connectBusy_ = false;
    phase_ = Phase::checking;
    checkTimer_ = scope_.clock->callAfter(kCheckDelay, [this] { checkAfterStart(); });
    Q_EMIT changed();
    Q_EMIT busyChanged();
    applyRememberedLater();
}

// The timers are reset by every intent, so the one that fires was armed by
// the intent whose ticket is the round's now.
void DashboardConnectFlow::checkAfterStart()
{
    auto check = runCheckAfterStart(intents_.ticket());
    Q_UNUSED(check);
}

QCoro::Task<> DashboardConnectFlow::runCheckAfterStart(AnswerRound::Ticket attempt)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    checkTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : scope_.services.tunnel;
    const auto api = scope_.services.api;
    const auto environment = scope_.services.environment;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel || !environment || phase_ != Phase::checking)
        co_return;
    // Read at each use: the language may change during a wait.
    const auto texts = [&context]() -> const AppLocalizations& { return DashboardScope::texts(context); };
    const QString now = tunnel->status();

    if (now == status::started) {
        if (pendingSave_ && shown && api) {
            const QString save = *pendingSave_;
            auto saving = api->saveEncodedConfig(save);
            co_await std::move(saving);
            if (!shown || !attempt)
                co_return;
            pendingSave_.reset();
        }
        finish(attempt);
        co_return;
    }
    // Still moving, or given up by the host: there is no second check.
    if (now != status::stopped) {
        finish(attempt);
        co_return;
    }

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
    // A newer intent came meanwhile: this attempt's retry is over.
    if (!shown || !attempt)
        co_return;
    if (!answered && !api->isLoggedIn()) {
        // Signed out meanwhile: the sign-in flow speaks, the retry does not.
        finish(attempt);
        co_return;
    }
    if (expired) {
        finish(attempt);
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
    if (!shown || !attempt)
        co_return;
    if (DashboardScope::nonEmpty(fresh) && context) {
        // The zone and mode as they are now: a change made since the start
        // is carried by the retry.
        const auto settings = flowSettings_;
        const std::optional<QString> zone = takeZone(settings);
        const bool global = settings && settings->routeModeGlobal();
        auto building = environment->buildConfig(environment->disableCacheFile(*fresh), global, zone);
        const QString built = co_await std::move(building);
        if (!shown || !attempt)
            co_return;
        // Brought up meanwhile by something other than this flow: the
        // retry's toggle would stop it.
        if (status::isUp(tunnel->status())) {
            finish(attempt);
            co_return;
        }
        if (const auto missing = missingDefaultOutbound(built)) {
            refuseConfig(context, *missing);
            finish(attempt);
            co_return;
        }
        currentConfig_ = fresh;
        retryConfig_ = fresh;
        phase_ = Phase::retrying;
        Q_EMIT changed();
        auto starting = tunnel->toggleVmx(context, built);
        Q_UNUSED(starting);
        if (attempt) {
            retryCheckTimer_.reset();
            retryCheckTimer_ = scope_.clock->callAfter(kCheckDelay, [this] { checkAfterRetry(); });
        }
        co_return;
    }
    finish(attempt);
    if (context)
        environment->showMessage(context, DashboardMessageKind::error, texts().connectionFailed());
}

void DashboardConnectFlow::checkAfterRetry()
{
    auto check = runCheckAfterRetry(intents_.ticket());
    Q_UNUSED(check);
}

QCoro::Task<> DashboardConnectFlow::runCheckAfterRetry(AnswerRound::Ticket attempt)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    retryCheckTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : scope_.services.tunnel;
    const auto api = scope_.services.api;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel || phase_ != Phase::retrying)
        co_return;
    if (tunnel->status() == status::started && retryConfig_ && shown && api) {
        const QString save = *retryConfig_;
        auto saving = api->saveEncodedConfig(save);
        co_await std::move(saving);
        if (!shown || !attempt)
            co_return;
        retryConfig_.reset();
        finish(attempt);
        co_return;
    }
    if (!shown || !attempt)
        co_return;
    retryConfig_.reset();
    finish(attempt);
    scope_.message(context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
}

// ---- a pick or a mode ----

bool DashboardConnectFlow::moving() const
{
    if (phase_ == Phase::connecting || phase_ == Phase::changing)
        return true;
    const auto tunnel = scope_.services.tunnel;
    if (!tunnel)
        return false;
    const QString now = tunnel->status();
    return now == status::starting || now == status::stopping || tunnel->isLoading();
}

void DashboardConnectFlow::remember(Change change)
{
    // Only the newest choice is applied, once: the changes merge into one.
    if (remembered_) {
        remembered_->forceFetch = remembered_->forceFetch || change.forceFetch;
        remembered_->restart = remembered_->restart || change.restart;
    } else {
        remembered_ = change;
    }
}

void DashboardConnectFlow::tunnelChanged()
{
    applyRememberedLater();
}

void DashboardConnectFlow::applyRememberedLater()
{
    if (!remembered_ || applyQueued_)
        return;
    applyQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            applyQueued_ = false;
            applyRemembered();
        },
        Qt::QueuedConnection);
}

void DashboardConnectFlow::applyRemembered()
{
    if (!remembered_ || moving() || !scope_.mounted())
        return;
    const Change change = *remembered_;
    remembered_.reset();
    const auto api = scope_.services.api;
    if (!api || !api->isLoggedIn() || !scope_.services.environment) {
        // Signed out meanwhile: nothing of the pick is kept.
        pickedZone_.reset();
        return;
    }
    auto applying = apply(change);
    Q_UNUSED(applying);
}

QCoro::Task<> DashboardConnectFlow::rebuildAndRestart(RebuildOptions options)
{
    const DashboardServices services = scope_.services;
    if (!services.api || !services.api->isLoggedIn() || !services.environment)
        co_return;
    if (!options.zoneFromSettings)
        pickedZone_ = options.zone;
    auto applying = apply({options.forceFetch, options.restart});
    co_await std::move(applying);
}

QCoro::Task<> DashboardConnectFlow::apply(Change change)
{
    if (moving()) {
        remember(change);
        co_return;
    }
    const auto tunnel = scope_.services.tunnel;
    if (connectAttempt() && (!tunnel || tunnel->status() != status::started)) {
        // A start that did not hold awaits its check: the retry builds with
        // the zone and mode as they are then, so the change only has to be
        // stored.
        takeZone(scope_.services.settings);
        co_return;
    }
    const AnswerRound::Ticket intent = begin(Phase::changing);
    auto running = runChange(change, intent);
    co_await std::move(running);
}

QCoro::Task<> DashboardConnectFlow::runChange(Change change, AnswerRound::Ticket intent)
{
    const AnswerRound::Ticket shown = scope_.ticket();
    const DashboardServices services = scope_.services;
    const QPointer<QQuickItem> context = scope_.view;
    const auto api = services.api;
    const auto environment = services.environment;
    const auto settings = services.settings;
    const auto tunnel = services.tunnel;
    const auto clock = scope_.clock;
    // A newer change that came while this one waited is the one applied.
    const auto takeNewer = [this, &change] {
        if (!remembered_)
            return false;
        change.forceFetch = remembered_->forceFetch;
        change.restart = change.restart || remembered_->restart;
        remembered_.reset();
        return true;
    };
    // This change's restart stopped the tunnel: it owes the user a start.
    bool owesStart = false;
    std::optional<QString> lastBuilt;
    try {
        for (;;) {
            std::optional<QString> config;
            try {
                auto fetching = change.forceFetch ? api->fetchConfigNow() : api->getConfig();
                config = co_await std::move(fetching);
            } catch (...) {
                config.reset();
            }
            if (!shown || !intent)
                co_return;
            if (takeNewer())
                continue;
            if (!DashboardScope::nonEmpty(config)) {
                environment->showMessage(
                    context, DashboardMessageKind::error, missingConfigMessage(*api, DashboardScope::texts(context)));
                if (!owesStart || !DashboardScope::nonEmpty(currentConfig_)) {
                    pickedZone_.reset();
                    finish(intent);
                    co_return;
                }
                // The tunnel goes back up as the user had it, with the
                // configuration it ran with and the newest choices.
                config = currentConfig_;
            }
            const std::optional<QString> zone = takeZone(settings);
            const bool global = settings && settings->routeModeGlobal();
            auto building = environment->buildConfig(*config, global, zone);
            QString built = co_await std::move(building);
            if (!shown || !intent)
                co_return;
            if (takeNewer())
                continue;
            if (const auto missing = missingDefaultOutbound(built)) {
                refuseConfig(context, *missing);
                if (!owesStart || !lastBuilt) {
                    finish(intent);
                    co_return;
                }
                built = *lastBuilt;
            } else {
                currentConfig_ = config;
            }
            if (!tunnel || (!owesStart && !(change.restart && tunnel->status() == status::started))) {
                // Not up, or switched live: a zone picked while disconnected
                // takes effect at the next connect, which builds again.
                finish(intent);
                co_return;
            }
            if (!owesStart) {
                auto stopping = tunnel->toggleVmx(context, std::nullopt);
                co_await std::move(stopping);
                for (int wait = 0; wait < kRestartPolls && tunnel->status() != status::stopped; ++wait) {
                    if (!shown || !intent)
                        co_return;
                    auto pause = DashboardScope::pause(clock, kRestartPoll);
                    co_await std::move(pause);
                }
                if (!shown || !intent)
                    co_return;
                if (tunnel->status() != status::stopped) {
                    // Not silently down: the restart did not get through.
                    environment->log(
                        QStringLiteral("Error restarting service with new config: the tunnel did not stop"));
                    environment->showMessage(
                        context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
                    finish(intent);
                    co_return;
                }
                owesStart = true;
                lastBuilt = built;
                if (takeNewer())
                    continue;
            }
            auto starting = tunnel->toggleVmx(context, built);
            co_await std::move(starting);
            finish(intent);
            co_return;
        }
    } catch (...) {
        environment->log(QStringLiteral("Error restarting service with new config: ")
            + DashboardScope::errorText(std::current_exception()));
        if (shown) {
            environment->showMessage(
                context, DashboardMessageKind::error, DashboardScope::texts(context).connectionFailed());
        }
        finish(intent);
    }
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
    // A tunnel on its way cannot switch live, nor one whose start is still
    // being built: the mode is applied by a restart once it has settled.
    const bool settling = moving();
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
