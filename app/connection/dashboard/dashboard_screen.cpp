#include "connection/dashboard/dashboard_screen.h"

#include "connection/app_lifecycle_watch.h"
#include "connection/probes/deferred.h"
#include "core/app_locale.h"
#include "core/startup_trace.h"
#include "core/tunnel_status.h"
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <exception>

namespace quorval {

namespace {

const QString kStarted = QStringLiteral("STARTED");
const QString kStarting = QStringLiteral("STARTING");
const QString kStopped = QStringLiteral("STOPPED");
const QString kStopping = QStringLiteral("STOPPING");
const QString kInvalid = QStringLiteral("INVALID");

std::optional<DashboardScreen::Dependencies>& defaultDependencies()
{
    static std::optional<DashboardScreen::Dependencies> dependencies;
    return dependencies;
}

DashboardScreen::Dependencies resolved(DashboardScreen::Dependencies dependencies)
{
    if (!dependencies.clock)
        dependencies.clock = Clock::system();
    if (!dependencies.services)
        dependencies.services = &DashboardServices::fromProviderTree;
    return dependencies;
}

const AppLocalizations& textsFor(const QObject* view)
{
    if (view) {
        if (const AppLocalizations* messages = AppLocalizations::forContext(view))
            return *messages;
    }
    static const std::unique_ptr<AppLocalizations> english
        = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english;
}

QString errorText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A tunnel coming up or up: a start now would be a toggle that stops it.
bool tunnelIsUp(const QString& status)
{
    return status == kStarted || status == kStarting;
}

// One notice on screen in the whole process, so a second dashboard's watch
// never stacks another.
struct NoticeSlot {
    bool open = false;
    std::shared_ptr<DashboardNotice> notice;
};

NoticeSlot& noticeSlot()
{
    static NoticeSlot slot;
    return slot;
}

class TimerWait final {
public:
    static QCoro::Task<> after(std::shared_ptr<Clock> clock, std::chrono::milliseconds delay)
    {
        Deferred<bool> done;
        auto timer = clock->callAfter(delay, [done] { done.resolve(true); });
        co_await done;
    }
};

} // namespace

DashboardScreen::DashboardScreen(QObject* parent)
    : DashboardScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

DashboardScreen::DashboardScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
    , expandedSection_(dependencies_.expandedSection)
{
    if (dependencies_.followLifecycle) {
        lifecycle_ = std::make_unique<AppLifecycleWatch>([this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkMembershipExpiry();
        });
    }
}

DashboardScreen::~DashboardScreen()
{
    dispose();
}

void DashboardScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void DashboardScreen::attachToWindow(QQuickWindow* window)
{
    if (!window || firstFrameDone_ || firstFrame_)
        return;
    firstFrame_ = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(firstFrame_);
            firstFrame_ = {};
            onFirstFrame();
        },
        Qt::QueuedConnection);
    window->update();
}

void DashboardScreen::onFirstFrame()
{
    if (!mounted_ || firstFrameDone_)
        return;
    firstFrameDone_ = true;
    StartupTrace::instance().mark(firstFrameMark);
    services_ = dependencies_.services();
    listen();
    Q_EMIT changed();
    auto latency = runLatencyTest(false);
    Q_UNUSED(latency);
    updateStatusWatch();
    expiryTimer_.reset();
    expiryTimer_ = dependencies_.clock->callEvery(kExpiryInterval, [this] { checkMembershipExpiry(); });
    checkMembershipExpiry();
    // After the launch language has been applied: the titles are taken when
    // a dialog opens.
    if (!dependencies_.openDialog.isEmpty()) {
        demoDialogTimer_ = dependencies_.clock->callAfter(std::chrono::milliseconds(1500), [this] {
            if (dependencies_.openDialog == QLatin1String("picker"))
                openServerPicker();
            else if (dependencies_.openDialog == QLatin1String("route-mode"))
                Q_EMIT routeModeDialogRequested();
        });
    }
}

void DashboardScreen::listen()
{
    if (services_.tunnel) {
        tunnelChanged_ = connect(services_.tunnel.get(), &DashboardNotifier::changed, this, [this] {
            Q_EMIT changed();
            updateStatusWatch();
        });
    }
    if (services_.api) {
        apiChanged_ = connect(services_.api.get(), &DashboardNotifier::changed, this, [this] {
            Q_EMIT changed();
            checkMembershipExpiry();
        });
    }
    if (services_.settings) {
        settingsChanged_
            = connect(services_.settings.get(), &DashboardNotifier::changed, this, [this] { Q_EMIT changed(); });
    }
}

void DashboardScreen::stopListening()
{
    disconnect(tunnelChanged_);
    disconnect(apiChanged_);
    disconnect(settingsChanged_);
    disconnect(firstFrame_);
}

void DashboardScreen::dispose()
{
    if (!mounted_)
        return;
    mounted_ = false;
    checkTimer_.reset();
    retryCheckTimer_.reset();
    statusWatchTimer_.reset();
    expiryTimer_.reset();
    stopListening();
    if (pingBatch_)
        pingBatch_->cancel();
    lifecycle_.reset();
}

void DashboardScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT changed();
}

void DashboardScreen::message(QQuickItem* context, DashboardMessageKind kind, const QString& text,
    std::optional<std::chrono::milliseconds> duration) const
{
    if (services_.environment)
        services_.environment->showMessage(context, kind, text, duration);
}

void DashboardScreen::clearConnectFlags()
{
    connectBusy_ = false;
    connectAttempt_ = false;
    Q_EMIT changed();
    updateStatusWatch();
}

// ---- connect flow ----

void DashboardScreen::connectPressed()
{
    if (!buttonEnabled())
        return;
    auto flow = onConnectPressed();
    Q_UNUSED(flow);
}

QCoro::Task<> DashboardScreen::onConnectPressed()
{
    QPointer<DashboardScreen> self(this);
    const DashboardServices services = services_;
    const QPointer<QQuickItem> context = view_;
    if (!services.tunnel || !services.environment)
        co_return;
    const auto tunnel = services.tunnel;
    const auto api = services.api;
    const auto settings = services.settings;
    const auto environment = services.environment;
    const bool wasStarted = tunnel->status() == kStarted;
    const AppLocalizations& texts = textsFor(context);

    auto clearing = tunnel->clearLogs();
    co_await std::move(clearing);

    auto asking = environment->connectivity();
    const std::optional<QStringList> kinds = co_await std::move(asking);
    // A failed query counts as online.
    const bool online = !kinds || (!kinds->isEmpty() && kinds->count(QStringLiteral("none")) < kinds->size());
    if (!self || !contextMounted(context))
        co_return;
    if (!online) {
        environment->showMessage(context, DashboardMessageKind::error, texts.noNetworkConnection());
        co_return;
    }
    if (wasStarted) {
        auto stopping = tunnel->toggleVmx(context, currentConfig_);
        Q_UNUSED(stopping);
        co_return;
    }
    if (!api) {
        environment->showMessage(context, DashboardMessageKind::error, texts.somethingWentWrong());
        co_return;
    }
    if (!api->isLoggedIn()) {
        environment->showMessage(context, DashboardMessageKind::warning, texts.pleaseLoginToContinue());
        environment->go(QStringLiteral("/profile?showLoginGuide=true"));
        co_return;
    }
    if (!api->isMembership() && api->isMembershipExpired()) {
        environment->showMessage(context, DashboardMessageKind::warning, texts.pleaseActivateMembership());
        environment->go(QStringLiteral("/shop"));
        co_return;
    }

    // The membership is refreshed before the start when its expiry passed.
    if (expiryHasPassed(membershipExpiry())) {
        bool refreshed = true;
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
        } catch (...) {
            refreshed = false;
            environment->log(QStringLiteral("[Dashboard] membership refresh before connect failed: ")
                + errorText(std::current_exception()));
        }
        if (!self)
            co_return;
        if (refreshed && expiryHasPassed(membershipExpiry())) {
            if (contextMounted(context)) {
                environment->showMessage(
                    context, DashboardMessageKind::warning, texts.membershipExpiredRenewToContinue());
                environment->go(QStringLiteral("/shop"));
            }
            co_return;
        }
    }
    if (!self || !contextMounted(context))
        co_return;

    // An earlier start's attempt, still waiting for its check.
    const bool earlierAttempt = connectAttempt_;
    connectAttempt_ = true;
    connectBusy_ = true;
    Q_EMIT changed();
    updateStatusWatch();

    std::optional<QString> config;
    try {
        auto fetching = api->getConfig();
        config = co_await std::move(fetching);
    } catch (...) {
        config.reset();
    }
    if (!self)
        co_return;
    if (!nonEmpty(config))
        config = currentConfig_;
    if (!contextMounted(context)) {
        if (mounted_)
            clearConnectFlags();
        co_return;
    }
    if (!nonEmpty(config)) {
        environment->showMessage(context, DashboardMessageKind::error, texts.serviceConfigurationNotAvailable());
        clearConnectFlags();
        co_return;
    }

    const std::optional<QString> zone = settings ? settings->selectedZone() : std::nullopt;
    const bool global = settings && settings->routeModeGlobal();
    auto building = environment->buildConfig(*config, global, zone);
    const QString built = co_await std::move(building);
    if (!self)
        co_return;
    currentConfig_ = config;
    pendingSave_ = config;
    flowTunnel_ = tunnel;
    flowSettings_ = settings;
    flowContext_ = context;
    if (!contextMounted(context)) {
        if (mounted_)
            clearConnectFlags();
        co_return;
    }

    // A second press during the gates may have started the tunnel meanwhile:
    // a toggle now would stop it again. The start that brought it up keeps
    // its attempt, so that its check still retries a start that does not hold.
    if (tunnelIsUp(tunnel->status())) {
        connectBusy_ = false;
        connectAttempt_ = earlierAttempt;
        Q_EMIT changed();
        updateStatusWatch();
        co_return;
    }

    checkTimer_.reset();
    retryCheckTimer_.reset();
    try {
        auto starting = tunnel->toggleVmx(context, built);
        co_await std::move(starting);
    } catch (...) {
        // The provider reports its own failures.
    }
    if (!self)
        co_return;
    if (mounted_) {
        connectBusy_ = false;
        Q_EMIT changed();
    }
    updateStatusWatch();
    if (!mounted_)
        co_return;
    checkTimer_.reset();
    retryCheckTimer_.reset();
    checkTimer_ = dependencies_.clock->callAfter(kCheckDelay, [this] { checkAfterStart(); });
}

void DashboardScreen::checkAfterStart()
{
    auto check = runCheckAfterStart();
    Q_UNUSED(check);
}

QCoro::Task<> DashboardScreen::runCheckAfterStart()
{
    QPointer<DashboardScreen> self(this);
    checkTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : services_.tunnel;
    const auto api = services_.api;
    const auto environment = services_.environment;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel || !environment)
        co_return;
    const AppLocalizations& texts = textsFor(context);
    const QString status = tunnel->status();

    if (status == kStarted) {
        if (pendingSave_ && mounted_ && api) {
            const QString save = *pendingSave_;
            auto saving = api->saveEncodedConfig(save);
            co_await std::move(saving);
            if (!self)
                co_return;
            pendingSave_.reset();
            connectAttempt_ = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (status != kStopped || !connectAttempt_)
        co_return;

    bool expired = true;
    if (api) {
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
            expired = api->isCachedMembershipExpired();
        } catch (...) {
            expired = true;
        }
    }
    if (!self)
        co_return;
    if (expired) {
        if (mounted_) {
            connectAttempt_ = false;
            Q_EMIT changed();
        }
        if (contextMounted(context)) {
            environment->showMessage(context, DashboardMessageKind::warning, texts.membershipExpiredRenewToContinue());
            environment->go(QStringLiteral("/shop"));
        }
        co_return;
    }

    std::optional<QString> fresh;
    try {
        auto fetching = api->fetchUnsavedConfig();
        fresh = co_await std::move(fetching);
    } catch (...) {
        fresh.reset();
    }
    if (!self)
        co_return;
    if (nonEmpty(fresh) && contextMounted(context)) {
        const auto settings = flowSettings_;
        const std::optional<QString> zone = settings ? settings->selectedZone() : std::nullopt;
        const bool global = settings && settings->routeModeGlobal();
        auto building = environment->buildConfig(environment->disableCacheFile(*fresh), global, zone);
        const QString built = co_await std::move(building);
        if (!self)
            co_return;
        // A press while the retry was on its way may have brought the tunnel
        // up: the retry's toggle would stop it. That start's own check
        // follows it, with the attempt left as it is.
        if (tunnelIsUp(tunnel->status()))
            co_return;
        currentConfig_ = fresh;
        retryConfig_ = fresh;
        if (contextMounted(context)) {
            auto starting = tunnel->toggleVmx(context, built);
            Q_UNUSED(starting);
            retryCheckTimer_.reset();
            retryCheckTimer_ = dependencies_.clock->callAfter(kCheckDelay, [this] { checkAfterRetry(); });
        }
        co_return;
    }
    if (mounted_) {
        connectAttempt_ = false;
        Q_EMIT changed();
    }
    if (contextMounted(context))
        environment->showMessage(context, DashboardMessageKind::error, texts.connectionFailed());
}

void DashboardScreen::checkAfterRetry()
{
    auto check = runCheckAfterRetry();
    Q_UNUSED(check);
}

QCoro::Task<> DashboardScreen::runCheckAfterRetry()
{
    QPointer<DashboardScreen> self(this);
    retryCheckTimer_.reset();
    const auto tunnel = flowTunnel_ ? flowTunnel_ : services_.tunnel;
    const auto api = services_.api;
    const QPointer<QQuickItem> context = flowContext_;
    if (!tunnel)
        co_return;
    if (tunnel->status() == kStarted && retryConfig_ && mounted_ && api) {
        const QString save = *retryConfig_;
        auto saving = api->saveEncodedConfig(save);
        co_await std::move(saving);
        if (!self)
            co_return;
        retryConfig_.reset();
        connectAttempt_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (!mounted_)
        co_return;
    retryConfig_.reset();
    connectAttempt_ = false;
    Q_EMIT changed();
    message(context, DashboardMessageKind::error, textsFor(context).connectionFailed());
}

// ---- rebuild, zone and route mode ----

QCoro::Task<> DashboardScreen::rebuildAndRestart(RebuildOptions options)
{
    QPointer<DashboardScreen> self(this);
    const DashboardServices services = services_;
    const QPointer<QQuickItem> context = view_;
    if (!services.api || !services.api->isLoggedIn() || !services.environment)
        co_return;
    const auto api = services.api;
    const auto environment = services.environment;
    const auto clock = dependencies_.clock;
    const AppLocalizations& texts = textsFor(context);

    std::optional<QString> config;
    try {
        auto fetching = options.forceFetch ? api->fetchConfigNow() : api->getConfig();
        config = co_await std::move(fetching);
    } catch (...) {
        config.reset();
    }
    if (!self)
        co_return;
    if (!nonEmpty(config)) {
        if (mounted_)
            environment->showMessage(context, DashboardMessageKind::error, texts.serviceConfigurationNotAvailable());
        co_return;
    }
    std::optional<QString> zone = options.zone;
    if (options.zoneFromSettings) {
        zone = services.settings ? services.settings->selectedZone() : std::nullopt;
    } else if (services.settings) {
        auto storing = services.settings->setSelectedZone(options.zone);
        Q_UNUSED(storing);
    }
    const bool global = services.settings && services.settings->routeModeGlobal();
    auto building = environment->buildConfig(*config, global, zone);
    const QString built = co_await std::move(building);
    if (!self || !mounted_)
        co_return;
    currentConfig_ = config;

    const auto tunnel = services.tunnel;
    if (!options.restart || !tunnel || tunnel->status() != kStarted)
        co_return;
    try {
        auto stopping = tunnel->toggleVmx(context, std::nullopt);
        co_await std::move(stopping);
        for (int wait = 0; wait < kRestartPolls && tunnel->status() != kStopped; ++wait) {
            auto pause = TimerWait::after(clock, kRestartPoll);
            co_await std::move(pause);
        }
        if (tunnel->status() == kStopped) {
            if (self && mounted_) {
                auto starting = tunnel->toggleVmx(context, built);
                co_await std::move(starting);
            }
        } else if (self && mounted_) {
            // Not silently down: the restart did not get through.
            environment->log(QStringLiteral("Error restarting service with new config: the tunnel did not stop"));
            environment->showMessage(context, DashboardMessageKind::error, texts.connectionFailed());
        }
    } catch (...) {
        environment->log(
            QStringLiteral("Error restarting service with new config: ") + errorText(std::current_exception()));
        if (self && self->mounted_)
            environment->showMessage(context, DashboardMessageKind::error, texts.connectionFailed());
    }
}

void DashboardScreen::setRouteMode(bool global)
{
    [](QPointer<DashboardScreen> self, bool global) -> QCoro::Task<> {
        try {
            auto changing = self->changeRouteMode(global);
            co_await std::move(changing);
        } catch (...) {
            if (self && self->services_.environment) {
                self->services_.environment->log(
                    QStringLiteral("[Dashboard] route mode change failed: ") + errorText(std::current_exception()));
            }
        }
    }(QPointer<DashboardScreen>(this), global);
}

QCoro::Task<> DashboardScreen::changeRouteMode(bool global)
{
    QPointer<DashboardScreen> self(this);
    const auto settings = services_.settings;
    const auto tunnel = services_.tunnel;
    if (!settings || settings->routeModeGlobal() == global)
        co_return;
    const bool wasStarted = tunnel && tunnel->status() == kStarted;
    routeModeBusy_ = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        auto storing = settings->setRouteModeGlobal(global);
        co_await std::move(storing);
        bool switchedLive = true;
        if (self && mounted_ && wasStarted) {
            auto switching = tunnel->switchRouteMode(global);
            switchedLive = co_await std::move(switching);
        }
        if (self && mounted_) {
            // Without the live switch the mode takes effect only by a restart.
            auto rebuilding = rebuildAndRestart({std::nullopt, true, true, wasStarted && !switchedLive});
            co_await std::move(rebuilding);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && mounted_) {
        routeModeBusy_ = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- expiry guard ----

std::optional<QString> DashboardScreen::membershipExpiry() const
{
    if (services_.api) {
        const std::optional<QString> fromApi = services_.api->membershipExpiresAt();
        if (fromApi && !fromApi->trimmed().isEmpty())
            return fromApi;
    }
    if (services_.settings) {
        const std::optional<QString> stored = services_.settings->membershipExpiredAt();
        if (stored && !stored->trimmed().isEmpty())
            return stored;
    }
    return std::nullopt;
}

std::optional<std::chrono::system_clock::time_point> DashboardScreen::parseExpiryUtc(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text->trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // A text without a zone is UTC wall-clock time.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeZone(QTimeZone::utc());
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
}

bool DashboardScreen::expiryHasPassed(const std::optional<QString>& text) const
{
    const auto expiry = parseExpiryUtc(text);
    return expiry && dependencies_.clock->wallNow() > *expiry;
}

void DashboardScreen::checkMembershipExpiry()
{
    if (!mounted_)
        return;
    if (!expiryHasPassed(membershipExpiry())) {
        expiryWarningShown_ = false;
        return;
    }
    // Only a backend answer ends a membership: while the last refresh got
    // none, the expiry kept from before closes no tunnel (the connect goes
    // on past it, too); the next refresh that is answered decides.
    if (services_.api && services_.api->membershipRefreshFailedInTransport())
        return;
    if (services_.tunnel && services_.tunnel->status() == kStarted && !expiryDisconnectRunning_) {
        expiryDisconnectRunning_ = true;
        auto disconnecting = disconnectOnExpiry();
        Q_UNUSED(disconnecting);
    }
}

QCoro::Task<> DashboardScreen::disconnectOnExpiry()
{
    QPointer<DashboardScreen> self(this);
    const auto tunnel = services_.tunnel;
    const auto api = services_.api;
    const auto environment = services_.environment;
    const auto clock = dependencies_.clock;
    std::optional<QString> text;
    if (view_)
        text = textsFor(view_).membershipExpiredConnectionClosed();
    bool confirmed = false;
    try {
        auto stopping = tunnel->toggleVmx(nullptr, std::nullopt);
        co_await std::move(stopping);
        confirmed = tunnel->status() != kStarted;
        for (int round = 0; !confirmed && round < kExpiryPolls; ++round) {
            auto pause = TimerWait::after(clock, kExpiryPoll);
            co_await std::move(pause);
            confirmed = tunnel->status() != kStarted;
        }
    } catch (...) {
        if (environment) {
            environment->log(
                QStringLiteral("[Dashboard] expiry disconnect failed: ") + errorText(std::current_exception()));
        }
        confirmed = false;
    }
    if (!self)
        co_return;
    expiryDisconnectRunning_ = false;
    if (!confirmed) {
        if (environment) {
            environment->log(QStringLiteral(
                "[Dashboard] expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check"));
        }
        co_return;
    }
    if (expiryWarningShown_ || !text || !environment)
        co_return;
    expiryWarningShown_ = true;
    // Through the root navigator: no view context.
    environment->showMessage(nullptr, DashboardMessageKind::warning, *text, kExpiryWarningDuration);
    if (api && api->isLoggedIn()) {
        [](std::shared_ptr<DashboardApi> api, std::shared_ptr<DashboardEnvironment> environment) -> QCoro::Task<> {
            try {
                auto refreshing = api->refreshMembership();
                co_await std::move(refreshing);
            } catch (...) {
                environment->log(QStringLiteral("[Dashboard] membership refresh after expiry failed: ")
                    + errorText(std::current_exception()));
            }
        }(api, environment);
    }
}

// ---- servers, latency and refresh ----

QCoro::Task<> DashboardScreen::refreshServers()
{
    if (const auto api = services_.api) {
        auto loading = api->loadServers();
        co_await std::move(loading);
    }
}

QCoro::Task<> DashboardScreen::runLatencyTest(bool force)
{
    QPointer<DashboardScreen> self(this);
    if (latencyTestStarted_ && !force)
        co_return;
    latencyTestStarted_ = true;
    try {
        auto loading = refreshServers();
        co_await std::move(loading);
    } catch (...) {
        // The test goes on with the list held.
    }
    if (!self || !mounted_ || !services_.api)
        co_return;
    const QVariantList servers = services_.api->servers();
    if (servers.isEmpty()) {
        // The load that would have brought servers is over: with nothing to
        // measure, the badge says no server answered instead of waiting.
        latencyProgress_ = LatencyTestProgress {0, 0, std::nullopt};
        Q_EMIT changed();
        co_return;
    }
    latencyProgress_ = LatencyTestProgress {int(servers.size()), 0, std::nullopt};
    Q_EMIT changed();
    if (pingBatch_)
        pingBatch_->cancel();
    pingBatch_ = std::make_shared<ProbeBatch>();
    auto pinging
        = ServerLatency::pingAll(servers, pingBatch_, [self](const QVariantMap& server, std::optional<int> ms) {
              if (self)
                  self->onLatencyResult(server, ms);
          });
    Q_UNUSED(pinging);
}

void DashboardScreen::onLatencyResult(const QVariantMap&, std::optional<int> ms)
{
    if (!mounted_ || !latencyProgress_)
        return;
    latencyProgress_->add(ms);
    Q_EMIT changed();
}

void DashboardScreen::startRefresh()
{
    auto refreshing = refresh();
    Q_UNUSED(refreshing);
}

void DashboardScreen::pullRefresh(const QJSValue& done)
{
    auto run = [](QPointer<DashboardScreen> self, QJSValue callback) -> QCoro::Task<> {
        if (self) {
            try {
                auto refreshing = self->refresh();
                co_await std::move(refreshing);
            } catch (...) {
                // The indicator stops whatever the refresh's fate.
            }
        }
        if (callback.isCallable())
            callback.call();
    };
    auto task = run(QPointer<DashboardScreen>(this), done);
    Q_UNUSED(task);
}

QCoro::Task<> DashboardScreen::refresh()
{
    QPointer<DashboardScreen> self(this);
    if (const auto api = services_.api) {
        const auto environment = services_.environment;
        try {
            auto loading = api->loadServers();
            co_await std::move(loading);
            auto fetching = api->fetchConfigNow();
            co_await std::move(fetching);
        } catch (...) {
            // Their failures stay in the provider's error text.
        }
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
        } catch (...) {
            if (environment) {
                environment->log(
                    QStringLiteral("Error refreshing membership status: ") + errorText(std::current_exception()));
            }
        }
        if (!self)
            co_return;
    }
    if (!mounted_)
        co_return;
    latencyProgress_.reset();
    latencyTestStarted_ = false;
    Q_EMIT changed();
    auto testing = runLatencyTest(true);
    co_await std::move(testing);
}

QCoro::Task<> DashboardScreen::prepareServerPicker()
{
    if (!services_.api)
        co_return;
    if (services_.api->servers().isEmpty()) {
        try {
            auto loading = refreshServers();
            co_await std::move(loading);
        } catch (...) {
        }
        co_return;
    }
    [](std::shared_ptr<DashboardApi> api) -> QCoro::Task<> {
        try {
            auto loading = api->loadServers();
            co_await std::move(loading);
        } catch (...) {
            // A failing refresh leaves the list the picker shows.
        }
    }(services_.api);
}

void DashboardScreen::openServerPicker()
{
    [](QPointer<DashboardScreen> self) -> QCoro::Task<> {
        auto preparing = self->prepareServerPicker();
        co_await std::move(preparing);
        if (self && self->mounted_)
            Q_EMIT self->serverPickerReady();
    }(QPointer<DashboardScreen>(this));
}

// ---- logs ----

void DashboardScreen::copyLogs()
{
    if (!services_.tunnel || !services_.environment)
        return;
    services_.environment->copyToClipboard(services_.tunnel->exportLogs());
    if (mounted_ && view_)
        message(view_, DashboardMessageKind::info, textsFor(view_).logsCopiedToClipboard());
}

void DashboardScreen::toggleLogs()
{
    expandedSection_ = expandedSection_ == QLatin1String("logs") ? QString() : QStringLiteral("logs");
    Q_EMIT changed();
}

double DashboardScreen::controlHeight(double windowHeight)
{
    return std::clamp(windowHeight * 0.4, 210.0, 290.0);
}

QString DashboardScreen::logLineKind(const QString& line)
{
    if (line.contains(QLatin1String("[E]")))
        return QStringLiteral("error");
    if (line.contains(QLatin1String("[W]")))
        return QStringLiteral("warning");
    if (line.contains(QLatin1String("[D]")) || line.contains(QLatin1String("[V]")))
        return QStringLiteral("debug");
    return QStringLiteral("plain");
}

// ---- status watch ----

bool DashboardScreen::needsStatusWatch() const
{
    const auto& tunnel = services_.tunnel;
    if (!tunnel)
        return false;
    const QString status = tunnel->status();
    if (status == kStarted || status == kStopping)
        return false;
    if (connectBusy_)
        return true;
    if (status == kStarting)
        return true;
    if (!tunnel->isLoading())
        return false;
    return status == kStopped || status == kInvalid;
}

void DashboardScreen::updateStatusWatch()
{
    if (!mounted_ || !services_.tunnel)
        return;
    const bool needed = needsStatusWatch();
    if (needed == watchActive_)
        return;
    watchActive_ = needed;
    if (!needed) {
        statusWatchTimer_.reset();
        noticeShown_ = false;
        closeStatusNotice();
        return;
    }
    if (!noticeShown_) {
        statusWatchTimer_.reset();
        statusWatchTimer_ = dependencies_.clock->callAfter(kWatchDelay, [this] { onStatusWatchTimer(); });
    }
}

void DashboardScreen::onStatusWatchTimer()
{
    // Dropped after the call: this may run inside the timer's own callback.
    auto finished = std::move(statusWatchTimer_);
    Q_UNUSED(finished);
    if (!mounted_ || !services_.tunnel || !needsStatusWatch() || noticeSlot().open)
        return;
    if (services_.environment && services_.environment->isAppResumed()) {
        auto showing = showStatusNotice();
        Q_UNUSED(showing);
        return;
    }
    statusWatchTimer_ = dependencies_.clock->callAfter(kWatchRetry, [this] { onStatusWatchTimer(); });
}

QCoro::Task<> DashboardScreen::showStatusNotice()
{
    QPointer<DashboardScreen> self(this);
    const auto environment = services_.environment;
    std::shared_ptr<DashboardNotice> notice;
    if (environment)
        notice = environment->showStatusNotice(view_);
    if (!notice) {
        if (mounted_)
            statusWatchTimer_ = dependencies_.clock->callAfter(kWatchRetry, [this] { onStatusWatchTimer(); });
        co_return;
    }
    noticeShown_ = true;
    noticeSlot().open = true;
    noticeSlot().notice = notice;
    auto closing = notice->closed();
    co_await std::move(closing);
    if (noticeSlot().notice == notice) {
        noticeSlot().open = false;
        noticeSlot().notice.reset();
    }
}

void DashboardScreen::closeStatusNotice()
{
    if (const auto notice = noticeSlot().notice)
        notice->close();
}

bool DashboardScreen::isNoticeOpen()
{
    return noticeSlot().open;
}

void DashboardScreen::resetNoticeForTesting()
{
    noticeSlot() = {};
}

// ---- what the view shows ----

QString DashboardScreen::status() const
{
    return services_.tunnel ? services_.tunnel->status() : tunnelStatusText(TunnelStatus::Stopped);
}

QString DashboardScreen::headline() const
{
    if (!services_.tunnel)
        return {};
    const auto& tunnel = services_.tunnel;
    if (!tunnel->isLoading() && !connectBusy_)
        return tunnel->stateText(view_);
    const QString now = tunnel->status();
    const AppLocalizations& texts = textsFor(view_);
    return now == kStarted || now == kStopping ? texts.disconnecting() : texts.connecting();
}

QString DashboardScreen::statusLine() const
{
    return services_.tunnel ? services_.tunnel->actionText(view_) : QString();
}

bool DashboardScreen::buttonBusy() const
{
    return services_.tunnel && (services_.tunnel->isLoading() || connectBusy_);
}

bool DashboardScreen::buttonEnabled() const
{
    return services_.tunnel && services_.tunnel->canToggle() && !buttonBusy();
}

QString DashboardScreen::buttonSubtitle() const
{
    if (!services_.tunnel)
        return {};
    if (connectBusy_ && !services_.tunnel->isLoading())
        return textsFor(view_).connecting();
    return services_.tunnel->actionText(view_);
}

QString DashboardScreen::buttonLabel() const
{
    if (!services_.tunnel)
        return {};
    return buttonBusy() ? buttonSubtitle() : services_.tunnel->stateText(view_);
}

bool DashboardScreen::routeModeGlobal() const
{
    return services_.settings && services_.settings->routeModeGlobal();
}

bool DashboardScreen::isAutoNode() const
{
    return !services_.api || services_.api->isAutoNode();
}

QString DashboardScreen::selectedNodeName() const
{
    return services_.api ? services_.api->selectedNodeName() : QString();
}

bool DashboardScreen::showUsageWarning() const
{
    return services_.api && services_.api->showUsageWarning();
}

bool DashboardScreen::isOverQuota() const
{
    return services_.api && services_.api->isOverQuota();
}

int DashboardScreen::monthUsageGb() const
{
    return services_.api ? int(services_.api->monthUsageGb()) : 0;
}

int DashboardScreen::capGb() const
{
    return services_.api ? int(services_.api->capGb()) : 0;
}

bool DashboardScreen::showGuestCard() const
{
    return services_.api && services_.api->isGuest();
}

bool DashboardScreen::showServiceLogs() const
{
    return services_.settings && services_.settings->showServiceLogs();
}

ServiceLogLines* DashboardScreen::logLines() const
{
    return services_.tunnel ? services_.tunnel->logLines() : nullptr;
}

QVariant DashboardScreen::latencyProgressValue() const
{
    return latencyProgress_ ? QVariant(latencyProgress_->toMap()) : QVariant();
}

QVariantList DashboardScreen::servers() const
{
    return services_.api ? services_.api->servers() : QVariantList();
}

int DashboardScreen::serverCountOffset() const
{
    return services_.api ? int(services_.api->serverCountOffset()) : 50;
}

} // namespace quorval
