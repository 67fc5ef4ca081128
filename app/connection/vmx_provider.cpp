#include "connection/vmx_provider.h"

#include "connection/config/core_confinement.h"
#include "connection/config/rule_set_refresh.h"
#include "connection/connection_logging.h"
#include "connection/vmx_channel.h"
#include "core/app_locale.h"
#include "core/provider_tree.h"
#include "l10n/app_localizations.h"
#include "ui/messenger/vmx_messenger.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <QQuickItem>

#include <exception>

namespace quorval {

namespace {

bool isTransitional(const QString& status)
{
    return isTunnelStatus(status, TunnelStatus::Starting) || isTunnelStatus(status, TunnelStatus::Stopping);
}

bool isStarted(const QString& status)
{
    return isTunnelStatus(status, TunnelStatus::Started);
}

// The message set of the view, or the English one outside any scope.
const AppLocalizations& textsFor(const QObject* view)
{
    if (const AppLocalizations* messages = AppLocalizations::forContext(view))
        return *messages;
    static const std::unique_ptr<AppLocalizations> english
        = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english;
}

void startRefreshDetached()
{
    // Never fails; what it does stays inside it.
    [[maybe_unused]] auto refresh = refreshRuleSets();
}

} // namespace

VmxProvider::VmxProvider(VmxChannel& channel, QObject* parent)
    : VmxProvider(channel, Options {}, parent)
{
}

VmxProvider::VmxProvider(VmxChannel& channel, Options options, QObject* parent)
    : QObject(parent)
    , channel_(channel)
    , clock_(options.clock ? std::move(options.clock) : Clock::system())
    , refreshRuleSets_(options.refreshRuleSets ? std::move(options.refreshRuleSets) : startRefreshDetached)
    , log_([this] { Q_EMIT changed(); })
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycle_ = connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    }
    statusEvents_ = connect(&channel_, &VmxChannel::statusChanged, this, &VmxProvider::onStatusEvent);
    refreshStatus();
    initLogFile();
}

VmxProvider::~VmxProvider()
{
    dispose();
}

void VmxProvider::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(lifecycle_);
    tailTimer_.reset();
    ruleSetTimer_.reset();
    disconnect(statusEvents_);
    log_.dispose();
    channel_.close();
}

bool VmxProvider::canToggle() const
{
    return !isLoading_ && !isTransitional(status_);
}

void VmxProvider::applyStatus(const QString& status, bool fromPoll)
{
    const bool wasStarted = isStarted(status_);
    status_ = status;
    isLoading_ = isTransitional(status);
    if (isStarted(status)) {
        const bool newPeriod = fromPoll ? !startedAt_.has_value() : !wasStarted;
        if (newPeriod) {
            startedAt_ = clock_->now();
            ruleSetRefreshDone_ = false;
            armRuleSetTimer();
        }
    } else {
        startedAt_.reset();
        ruleSetTimer_.reset();
    }
    Q_EMIT changed();
}

void VmxProvider::onStatusEvent(const QString& status)
{
    if (disposed_)
        return;
    applyStatus(status, false);
}

QCoro::Task<> VmxProvider::refreshStatus()
{
    if (disposed_)
        co_return;
    const QPointer<VmxProvider> self(this);
    const QString before = status_;
    const std::uint64_t toggles = toggleRuns_;
    auto ask = channel_.getVmxStatus();
    const QString answer = co_await std::move(ask);
    // A transitional status alone does not hold the answer back: after a
    // lost status event it is what settles the status.
    if (!self || disposed_ || toggling_ || toggleRuns_ != toggles || status_ != before)
        co_return;
    applyStatus(answer, true);
}

QCoro::Task<> VmxProvider::toggleVmx(std::optional<QString> config)
{
    return toggleVmx(static_cast<QQuickItem*>(nullptr), std::move(config));
}

QCoro::Task<> VmxProvider::toggleVmx(QQuickItem* context, std::optional<QString> config)
{
    if (disposed_ || isLoading_ || isTransitional(status_))
        co_return;
    const QPointer<VmxProvider> self(this);
    const QPointer<QQuickItem> view(context);
    isLoading_ = true;
    toggling_ = true;
    ++toggleRuns_;
    Q_EMIT changed();
    bool failed = false;
    try {
        if (isTunnelStatus(status_, TunnelStatus::Stopped) || isTunnelStatus(status_, TunnelStatus::Invalid)) {
            auto start = startTunnel(view, std::move(config));
            co_await std::move(start);
        } else if (isStarted(status_)) {
            auto stop = stopTunnel();
            co_await std::move(stop);
        } else {
            // A status the host does not report: nothing to start or stop,
            // and the flag must not stay up.
            isLoading_ = false;
            Q_EMIT changed();
        }
    } catch (const std::exception& error) {
        qCWarning(lcVmxProvider).noquote() << "[VmxProvider] Toggle failed: " + QString::fromUtf8(error.what());
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (!self || disposed_)
        co_return;
    toggling_ = false;
    // The status no host reports: the tunnel's state is unknown, so the
    // connected period ends with it.
    if (failed)
        applyStatus(tunnelStatusText(TunnelStatus::Invalid), false);
}

QCoro::Task<> VmxProvider::sleep(std::chrono::milliseconds delay)
{
    // The clock and its timer are held here, so the wait ends even when the
    // provider is gone meanwhile.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> elapsed = promise->future();
    const std::shared_ptr<Clock> clock = clock_;
    const std::unique_ptr<ClockTimer> timer = clock->callAfter(delay, [promise] { promise->finish(); });
    co_await elapsed;
}

QCoro::Task<> VmxProvider::startTunnel(QPointer<QQuickItem> context, std::optional<QString> config)
{
    const QPointer<VmxProvider> self(this);
    auto check = channel_.checkVmxPermission();
    bool permitted = co_await std::move(check);
    if (!self || disposed_)
        co_return;
    if (!permitted) {
        auto request = channel_.requestVmxPermission();
        permitted = co_await std::move(request);
        if (!self || disposed_)
            co_return;
        if (!permitted) {
            showError(context, textsFor(context).servicePermissionRequired());
            isLoading_ = false;
            Q_EMIT changed();
            co_return;
        }
        // The elevated host needs a moment before it takes calls.
        auto settle = sleep(kPermissionSettle);
        co_await std::move(settle);
        if (!self || disposed_)
            co_return;
    }
    // One the client cannot read (nested too deeply, say) does not reach
    // the core either, and what reaches it is confined to the host's
    // folders and to loopback.
    const std::optional<QString> confined
        = config && !config->isEmpty() ? confinedConfigText(*config) : std::optional<QString>();
    if (!confined) {
        showError(context, QStringLiteral("Service configuration not available"));
        isLoading_ = false;
        Q_EMIT changed();
        co_return;
    }
    auto start = channel_.startVmx(*confined);
    const bool started = co_await std::move(start);
    if (!self || disposed_ || started)
        // A started tunnel is followed by status events, which end the load.
        co_return;
    // The host refuses a second start while its tunnel is starting or
    // running: that tunnel is the one wanted, so it is taken as it is.
    auto ask = channel_.getVmxStatus();
    const QString running = co_await std::move(ask);
    if (!self || disposed_)
        co_return;
    if (isStarted(running) || isTunnelStatus(running, TunnelStatus::Starting)) {
        applyStatus(running, true);
        co_return;
    }
    showError(context, textsFor(context).failedToStartService());
    isLoading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> VmxProvider::stopTunnel()
{
    const QPointer<VmxProvider> self(this);
    auto stop = channel_.stopVmx();
    const bool stopped = co_await std::move(stop);
    // A stopped tunnel is followed by status events, which end the load.
    if (!self || disposed_ || stopped)
        co_return;
    isLoading_ = false;
    Q_EMIT changed();
}

void VmxProvider::showError(const QPointer<QQuickItem>& context, const QString& message) const
{
    // Only on a view that asked and is still there.
    if (context)
        VmxMessenger::showError(context, message);
}

QCoro::Task<bool> VmxProvider::switchRouteMode(bool global)
{
    if (disposed_ || !isStarted(status_))
        co_return false;
    auto select = channel_.selectOutbound(
        QStringLiteral("DomesticSplit"), global ? QStringLiteral("Proxy") : QStringLiteral("direct-out"));
    const bool switched = co_await std::move(select);
    co_return switched;
}

void VmxProvider::armRuleSetTimer()
{
    if (ruleSetTimer_)
        return;
    ruleSetTimer_ = clock_->callAfter(kRuleSetRefreshDelay, [this] { onRuleSetTimer(); });
}

void VmxProvider::onRuleSetTimer()
{
    ruleSetTimer_.reset();
    if (disposed_ || !isStarted(status_))
        return;
    startRuleSetRefresh();
}

void VmxProvider::startRuleSetRefresh()
{
    ruleSetRefreshDone_ = true;
    refreshRuleSets_();
}

QCoro::Task<> VmxProvider::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || disposed_)
        co_return;
    const QPointer<VmxProvider> self(this);
    auto poll = refreshStatus();
    co_await std::move(poll);
    if (!self || disposed_)
        co_return;
    // A connected period whose timer could not fire (a suspended process)
    // has its refresh at the first return after the ten minutes.
    if (isStarted(status_) && !ruleSetRefreshDone_ && startedAt_
        && clock_->now() - *startedAt_ >= kRuleSetRefreshDelay) {
        ruleSetTimer_.reset();
        startRuleSetRefresh();
    }
}

QCoro::Task<> VmxProvider::initLogFile()
{
    const QPointer<VmxProvider> self(this);
    try {
        auto ask = channel_.getLogFilePath();
        const std::optional<QString> path = co_await std::move(ask);
        if (!self || disposed_)
            co_return;
        // Only an absolute path: a relative one would tail, and clear, a file
        // of whatever folder the app was started from.
        if (!path || path->isEmpty() || !QDir::isAbsolutePath(*path)) {
            qCWarning(lcVmxProvider).noquote() << "[VmxProvider] Error: No log path returned from native";
            co_return;
        }
        log_.setLogFile(*path);
        qCInfo(lcVmxProvider).noquote() << "[VmxProvider] Using native log path: " + *path;
        tailTimer_ = clock_->callEvery(kLogTailInterval, [this] { readNewLogBytes(); });
        readNewLogBytes();
    } catch (const std::exception& error) {
        qCWarning(lcVmxProvider).noquote()
            << "[VmxProvider] Error initializing log file: " + QString::fromUtf8(error.what());
    }
}

QString VmxProvider::exportLogs() const
{
    return log_.exportLogs(clock_->wallNow());
}

QString VmxProvider::actionText(QObject* view) const
{
    const AppLocalizations& texts = textsFor(view);
    if (isTunnelStatus(status_, TunnelStatus::Starting))
        return texts.connecting();
    if (isTunnelStatus(status_, TunnelStatus::Stopping))
        return texts.disconnecting();
    if (isStarted(status_))
        return isLoading_ ? texts.disconnecting() : texts.disconnectButton();
    return isLoading_ ? texts.connecting() : texts.connectButton();
}

QString VmxProvider::stateText(QObject* view) const
{
    const AppLocalizations& texts = textsFor(view);
    if (isStarted(status_))
        return texts.connected();
    if (isTunnelStatus(status_, TunnelStatus::Starting))
        return texts.connecting();
    if (isTunnelStatus(status_, TunnelStatus::Stopping))
        return texts.disconnecting();
    return texts.disconnected();
}

QColor VmxProvider::statusColor() const
{
    // The primary shades of the Material green, orange and red swatches.
    if (isStarted(status_))
        return QColor::fromRgba(0xFF4CAF50);
    if (isTransitional(status_))
        return QColor::fromRgba(0xFFFF9800);
    return QColor::fromRgba(0xFFF44336);
}

VmxProvider* findVmxProvider()
{
    VmxProviderSource* tree = ProviderTree::instance().source<VmxProviderSource>();
    return keptByTree(tree ? &tree->vmxProvider() : nullptr);
}

} // namespace quorval
