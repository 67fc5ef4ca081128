/*
 * Runs the dashboard page behind its view. It owns the scope that the connect flow, the expiry
 * guard, the latency test and the status watch work on, and answers the view's reads from the
 * providers in that scope. The providers are fetched only after the window has drawn a frame;
 * until then the reads return fallbacks. From then on provider signals drive the parts and are
 * passed to the view as changed(). dispose() ends all of it, and coroutines still waiting find
 * their ticket no longer valid.
 */
#include "connection/dashboard/dashboard_screen.h"

#include "api/failure_texts.h"

#include "core/startup_trace.h"
#include "core/tunnel_status.h"
#include "l10n/app_localizations.h"
#include "ui/views/pull_to_refresh_state.h"

#include <algorithm>

namespace quorval {

namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialised.
std::optional<DashboardScreen::Dependencies>& defaultDependencies()
{
    static std::optional<DashboardScreen::Dependencies> dependencies;
    return dependencies;
}

// Fills in the system clock and the provider tree where the caller gave none, so the rest of the
// class can use both without a null check.
DashboardScreen::Dependencies resolved(DashboardScreen::Dependencies dependencies)
{
    if (!dependencies.clock)
        dependencies.clock = Clock::system();
    if (!dependencies.services)
        dependencies.services = &DashboardServices::fromProviderTree;
    return dependencies;
}

} // namespace

DashboardScreen::DashboardScreen(QObject* parent)
    : DashboardScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

// The initialisers read dependencies_, not the parameter, which has been moved from. The scope
// starts without services; the guard and the latency test keep a reference to it and so see the
// services assigned later in onFirstFrame().
DashboardScreen::DashboardScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
    , scope_ {dependencies_.clock, {}, {}, {}}
    , guard_(scope_, dependencies_.followLifecycle)
    , flow_(scope_, guard_)
    , latency_(scope_)
    , watch_(scope_, [this] { return flow_.connectBusy() && !flow_.awaitingBackend(); })
    , expandedSection_(dependencies_.expandedSection)
{
    connect(&flow_, &DashboardConnectFlow::changed, this, &DashboardScreen::changed);
    // The condition given to the watch depends on the flow's busy state, so it has to be looked at
    // again when that changes.
    connect(&flow_, &DashboardConnectFlow::busyChanged, this, [this] { watch_.updateStatusWatch(); });
    connect(&latency_, &DashboardLatencyTest::changed, this, &DashboardScreen::changed);
}

DashboardScreen::~DashboardScreen()
{
    dispose();
}

void DashboardScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

// The first-frame work waits for a frame the window has drawn, not only
// for the next turn of the event loop: the start-up trace marks the
// dashboard's first frame, and nothing of it competes with that frame.
void DashboardScreen::attachToWindow(QQuickWindow* window)
{
    // Repeated calls are harmless: one pending connection is enough, and none is made once the
    // first frame is done.
    if (!window || firstFrameDone_ || firstFrame_)
        return;
    // frameSwapped can be emitted on the render thread; the queued connection brings the work to
    // this object's thread.
    firstFrame_ = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(firstFrame_);
            firstFrame_ = {};
            onFirstFrame();
        },
        Qt::QueuedConnection);
    // Asks for a frame, since a window with nothing to redraw might not swap one.
    window->update();
}

void DashboardScreen::onFirstFrame()
{
    // A call already queued can still arrive after the disconnect or after dispose(), so both are
    // checked here.
    if (!scope_.mounted() || firstFrameDone_)
        return;
    firstFrameDone_ = true;
    scope_.page.attach(this, scope_.view);
    StartupTrace::instance().mark(firstFrameMark);
    // Has to come before listen(), the latency test and the guard, which all read the scope's
    // services; the guard makes its first check as soon as it starts.
    scope_.services = dependencies_.services();
    listen();
    Q_EMIT changed();
    auto latency = latency_.runLatencyTest(false);
    Q_UNUSED(latency);
    watch_.updateStatusWatch();
    guard_.start();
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
    const DashboardServices& services = scope_.services;
    if (services.tunnel) {
        tunnelChanged_ = connect(services.tunnel.get(), &DashboardNotifier::changed, this, [this] {
            Q_EMIT changed();
            watch_.updateStatusWatch();
            flow_.tunnelChanged();
        });
    }
    if (services.api) {
        apiChanged_ = connect(services.api.get(), &DashboardNotifier::changed, this, [this] {
            Q_EMIT changed();
            // The account's change may carry a new expiry. A refresh the guard itself started can
            // lead back here; its running flag keeps that from starting a second disconnect.
            guard_.checkMembershipExpiry();
        });
    }
    if (services.settings) {
        settingsChanged_
            = connect(services.settings.get(), &DashboardNotifier::changed, this, [this] { Q_EMIT changed(); });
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
    // Only the first call goes on, so an explicit dispose() followed by the destructor tears down
    // once. The page ends before the parts stop, so a wait that resumes later sees an invalid
    // ticket.
    if (!scope_.page.dispose())
        return;
    flow_.stop();
    watch_.stop();
    guard_.stop();
    stopListening();
    latency_.cancel();
}

void DashboardScreen::setView(QQuickItem* view)
{
    if (scope_.view == view)
        return;
    scope_.view = view;
    Q_EMIT changed();
}

void DashboardScreen::connectPressed()
{
    // Checked again here, as the press may come in when the state has already moved on from what
    // the button showed.
    if (!buttonEnabled())
        return;
    auto flow = flow_.onConnectPressed();
    Q_UNUSED(flow);
}

// ---- refresh and the server picker ----

void DashboardScreen::startRefresh()
{
    auto refreshing = refresh();
    Q_UNUSED(refreshing);
}

void DashboardScreen::pullRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(refresh(), done);
}

// Reaches the backend, reloads servers, config and membership in turn, then measures latency anew.
// The ticket is asked again after waits, because the page may be gone by then.
QCoro::Task<> DashboardScreen::refresh()
{
    const AnswerRound::Ticket shown = scope_.ticket();
    bool unanswered = false;
    if (const auto api = scope_.services.api) {
        const auto environment = scope_.services.environment;
        try {
            auto reaching = api->reachBackend();
            co_await std::move(reaching);
            if (!shown)
                co_return;
            auto loading = api->loadServers();
            co_await std::move(loading);
            auto fetching = api->fetchConfigNow();
            const std::optional<QString> fetched = co_await std::move(fetching);
            // An empty config alone is no failure to report; it counts as unanswered only when the
            // fetch also failed in transport.
            unanswered = !DashboardScope::nonEmpty(fetched) && api->configFetchFailedInTransport();
        } catch (...) {
            // Their failures stay in the provider's error text.
        }
        // A separate try, so the membership is still refreshed when loading the servers or the
        // config has thrown.
        try {
            auto refreshing = api->refreshMembership();
            co_await std::move(refreshing);
        } catch (...) {
            unanswered = unanswered || api->membershipRefreshFailedInTransport();
            if (environment) {
                environment->log(QStringLiteral("Error refreshing membership status: ")
                    + DashboardScope::errorText(std::current_exception()));
            }
        }
    }
    if (!shown)
        co_return;
    // A refresh the backend did not answer says so, once, instead of
    // leaving the dashboard as it was without a word.
    if (unanswered && scope_.services.environment && scope_.view) {
        scope_.services.environment->showMessage(scope_.view, DashboardMessageKind::error,
            discoveryFailureMessages(DashboardScope::texts(scope_.view)).serverUnreachable);
    }
    // Clears the old result first, so the badge does not keep showing it while the list loads
    // again.
    latency_.reset();
    auto testing = latency_.runLatencyTest(true);
    co_await std::move(testing);
}

// With no servers held, the caller waits for the load, since the picker would open empty. With a
// list at hand it returns at once and the reload runs on in the background.
QCoro::Task<> DashboardScreen::prepareServerPicker()
{
    if (!scope_.services.api)
        co_return;
    if (scope_.services.api->servers().isEmpty()) {
        try {
            auto loading = latency_.refreshServers();
            co_await std::move(loading);
        } catch (...) {
        }
        co_return;
    }
    // The provider is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first wait.
    [](std::shared_ptr<DashboardApi> api) -> QCoro::Task<> {
        try {
            auto loading = api->loadServers();
            co_await std::move(loading);
        } catch (...) {
            // A failing refresh leaves the list the picker shows.
        }
    }(scope_.services.api);
}

void DashboardScreen::openServerPicker()
{
    // Taps while the list is still being fetched open one picker, not one each.
    if (pickerPreparing_)
        return;
    pickerPreparing_ = true;
    [](DashboardScreen* screen, AnswerRound::Ticket shown) -> QCoro::Task<> {
        auto preparing = screen->prepareServerPicker();
        co_await std::move(preparing);
        // Asked before screen is touched, because the pointer may no longer be valid after the
        // wait.
        if (!shown)
            co_return;
        screen->pickerPreparing_ = false;
        Q_EMIT screen->serverPickerReady();
    }(this, scope_.ticket());
}

// ---- logs ----

void DashboardScreen::copyLogs()
{
    const DashboardServices& services = scope_.services;
    if (!services.tunnel || !services.environment)
        return;
    services.environment->copyToClipboard(services.tunnel->exportLogs());
    // The copy itself needs no view; only the confirmation does.
    if (scope_.mounted() && scope_.view)
        scope_.message(
            scope_.view, DashboardMessageKind::info, DashboardScope::texts(scope_.view).logsCopiedToClipboard());
}

void DashboardScreen::toggleLogs()
{
    expandedSection_ = expandedSection_ == QLatin1String("logs") ? QString() : QStringLiteral("logs");
    Q_EMIT changed();
}

// Two fifths of the window, kept between 210 and 290: a height of 600 gives 240, 500 would give
// 200 and becomes 210, 800 would give 320 and becomes 290.
double DashboardScreen::controlHeight(double windowHeight)
{
    return std::clamp(windowHeight * 0.4, 210.0, 290.0);
}

// The first match wins from the most severe down, so a line holding both "[E]" and "[W]" is an
// error. The mark is found anywhere in the line.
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

// ---- what the view shows ----

QString DashboardScreen::status() const
{
    return scope_.services.tunnel ? scope_.services.tunnel->status() : tunnelStatusText(TunnelStatus::Stopped);
}

// At rest this is the tunnel's own state text. While the tunnel or the connect flow is busy, the
// status gives the direction: STARTED or STOPPING reads as disconnecting, while STOPPED with a
// busy flow reads as connecting.
QString DashboardScreen::headline() const
{
    if (!scope_.services.tunnel)
        return {};
    const auto& tunnel = scope_.services.tunnel;
    if (!tunnel->isLoading() && !flow_.connectBusy())
        return tunnel->stateText(scope_.view);
    const QString now = tunnel->status();
    const AppLocalizations& texts = DashboardScope::texts(scope_.view);
    return now == dashboard_status::started || now == dashboard_status::stopping ? texts.disconnecting()
                                                                                 : texts.connecting();
}

QString DashboardScreen::statusLine() const
{
    return scope_.services.tunnel ? scope_.services.tunnel->actionText(scope_.view) : QString();
}

// The flow can be busy while the tunnel is not yet loading, so both count.
bool DashboardScreen::buttonBusy() const
{
    return scope_.services.tunnel && (scope_.services.tunnel->isLoading() || flow_.connectBusy());
}

bool DashboardScreen::buttonEnabled() const
{
    return scope_.services.tunnel && scope_.services.tunnel->canToggle() && !buttonBusy();
}

QString DashboardScreen::buttonSubtitle() const
{
    if (!scope_.services.tunnel)
        return {};
    // Here the flow is working but the tunnel has not begun to load, and its action text would
    // still offer the next action.
    if (flow_.connectBusy() && !scope_.services.tunnel->isLoading())
        return DashboardScope::texts(scope_.view).connecting();
    return scope_.services.tunnel->actionText(scope_.view);
}

QString DashboardScreen::buttonLabel() const
{
    if (!scope_.services.tunnel)
        return {};
    return buttonBusy() ? buttonSubtitle() : scope_.services.tunnel->stateText(scope_.view);
}

bool DashboardScreen::routeModeGlobal() const
{
    return scope_.services.settings && scope_.services.settings->routeModeGlobal();
}

bool DashboardScreen::isAutoNode() const
{
    // Without a provider the node counts as automatic, as no choice is known.
    return !scope_.services.api || scope_.services.api->isAutoNode();
}

QString DashboardScreen::selectedNodeName() const
{
    return scope_.services.api ? scope_.services.api->selectedNodeName() : QString();
}

bool DashboardScreen::showUsageWarning() const
{
    return scope_.services.api && scope_.services.api->showUsageWarning();
}

bool DashboardScreen::isOverQuota() const
{
    return scope_.services.api && scope_.services.api->isOverQuota();
}

int DashboardScreen::monthUsageGb() const
{
    return scope_.services.api ? int(scope_.services.api->monthUsageGb()) : 0;
}

int DashboardScreen::capGb() const
{
    return scope_.services.api ? int(scope_.services.api->capGb()) : 0;
}

bool DashboardScreen::showGuestCard() const
{
    return scope_.services.api && scope_.services.api->isGuest();
}

bool DashboardScreen::showServiceLogs() const
{
    return scope_.services.settings && scope_.services.settings->showServiceLogs();
}

ServiceLogLines* DashboardScreen::logLines() const
{
    return scope_.services.tunnel ? scope_.services.tunnel->logLines() : nullptr;
}

QVariant DashboardScreen::latencyProgressValue() const
{
    // An invalid value means no test has reported yet, which differs from a finished test with
    // zero servers.
    return latency_.latencyProgress() ? QVariant(latency_.latencyProgress()->toMap()) : QVariant();
}

QVariantList DashboardScreen::servers() const
{
    return scope_.services.api ? scope_.services.api->servers() : QVariantList();
}

int DashboardScreen::serverCountOffset() const
{
    // Before the providers are there, the same 50 is used that the demo provider returns.
    return scope_.services.api ? int(scope_.services.api->serverCountOffset()) : 50;
}

} // namespace quorval
