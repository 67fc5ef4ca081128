/*
 * Carries the landing from its first drawn frame to the dashboard. attachToWindow hooks one frame,
 * which starts a coroutine that runs the boot checks once and is not awaited. The coroutine holds
 * the screen through a QPointer and keeps its own clock and services, so it can outlast the
 * screen. It ends in finish, which leads through a 0 ms timer and repeated stepFade calls to at
 * most one navigate signal. A service that throws becomes a false answer or a cancelled future, so
 * the exit still runs.
 */
#include "shell/landing/landing_screen.h"

#include "core/startup_trace.h"
#include "shell/landing/bounded_wait.h"
#include "shell/landing/landing_check.h"
#include "shell/navigation/router.h"

#include <QQuickWindow>

#include <algorithm>

namespace quorval {

namespace {

std::optional<LandingScreen::Dependencies>& defaultDependencies()
{
    static std::optional<LandingScreen::Dependencies> dependencies;
    return dependencies;
}

// Fills each empty member on its own, so a caller may replace just the clock and keep the real
// services and router.
LandingScreen::Dependencies resolved(LandingScreen::Dependencies dependencies)
{
    if (!dependencies.clock)
        dependencies.clock = Clock::system();
    if (!dependencies.services)
        dependencies.services = &LandingServices::fromProviderTree;
    if (!dependencies.isCurrent) {
        dependencies.isCurrent = [] {
            const Router& router = Router::instance();
            // A router that has not started yet counts as still showing the landing, so the exit
            // may navigate.
            return !router.started() || router.path() == QLatin1String("/");
        };
    }
    return dependencies;
}

// Calls a service operation; one that throws instead of answering counts
// as a failed future.
template <typename T, typename Call> QFuture<T> guarded(Call&& call)
{
    try {
        return call();
    } catch (...) {
        // Cancelled and finished at once, so a bounded wait reports failed immediately instead of
        // using up its limit.
        QPromise<T> promise;
        promise.start();
        promise.future().cancel();
        promise.finish();
        return promise.future();
    }
}

// A read that throws counts as false. For hasRestoredSession that means the slow path, but for
// isEndpointUnavailable it lets the account steps go ahead.
template <typename Read> bool guardedRead(Read&& read)
{
    try {
        return read();
    } catch (...) {
        return false;
    }
}

void mark(const QPointer<LandingScreen>& screen, const QString& id)
{
    if (screen)
        screen->markDone(id);
}

// True only with a restored session, settings loaded within 1500 ms and a cached membership.
// Anything absent, late or failing gives the slow path.
QCoro::Task<bool> canUseFastPath(LandingServices services, std::shared_ptr<Clock> clock)
{
    if (!services.api || !guardedRead([&] { return services.api->hasRestoredSession(); }))
        co_return false;
    if (!services.settings)
        co_return false;
    QFuture<void> loaded = guarded<void>([&] { return services.settings->loaded(); });
    const WaitResult<void> settled = co_await waitAtMost(loaded, LandingScreen::settingsWait, clock);
    if (settled.outcome != WaitOutcome::completed)
        co_return false;
    co_return guardedRead([&] { return services.settings->hasCachedMembership(); });
}

QCoro::Task<> runAccountSteps(QPointer<LandingScreen> screen, LandingServices services, std::shared_ptr<Clock> clock)
{
    // The raw pointer stays valid across the awaits because services is a by-value parameter and
    // lives in the coroutine's frame.
    LandingApi* api = services.api.get();
    if (!api || guardedRead([&] { return api->isEndpointUnavailable(); }))
        co_return;
    mark(screen, LandingCheckIds::account);

    QFuture<bool> auth = guarded<bool>([&] { return api->checkAuth(true); });
    const WaitResult<bool> checked = co_await waitAtMost(auth, LandingScreen::authWait, clock);
    // A guest is set up only after a check that completed; a timeout or failure leaves the sign-in
    // state unknown. isLoggedIn decides, not the bool the check returned.
    if (checked.outcome == WaitOutcome::completed && !guardedRead([&] { return api->isLoggedIn(); })) {
        QFuture<bool> guest = guarded<bool>([&] { return api->bootstrapGuestSilently(); });
        const WaitResult<bool> bootstrapped = co_await waitAtMost(guest, LandingScreen::guestWait, clock);
        Q_UNUSED(bootstrapped);
    }

    // Reached whatever the auth and guest waits gave. In the longest case the three waits add up
    // to about 8 + 10 + 8 = 26 seconds.
    QFuture<void> shop = guarded<void>([&] { return api->loadShop(); });
    const WaitResult<void> loaded = co_await waitAtMost(shop, LandingScreen::shopWait, clock);
    if (loaded.outcome == WaitOutcome::completed && guardedRead([&] { return api->hasProducts(); })
        && guardedRead([&] { return api->hasBonuses(); }))
        mark(screen, LandingCheckIds::privacy);
}

// What the landing leaves behind when it stops waiting: the account steps
// once the start-up sequence has ended well.
QCoro::Task<> accountStepsAfterStartup(
    QPointer<LandingScreen> screen, LandingServices services, QFuture<void> startup, std::shared_ptr<Clock> clock)
{
    // No limit here: the landing no longer depends on this wait, and the account steps must not
    // run before the sequence has ended.
    const WaitResult<void> ended = co_await waitUntilSettled(startup);
    if (ended.outcome != WaitOutcome::completed)
        co_return;
    auto steps = runAccountSteps(screen, services, clock);
    co_await std::move(steps);
}

QCoro::Task<> runBootChecks(QPointer<LandingScreen> screen)
{
    if (!screen)
        co_return;
    // Taken before the first await, to tell afterwards whether the page is still shown.
    const AnswerRound::Ticket shown = screen->pageTicket();
    screen->markDone(LandingCheckIds::app);
    const std::shared_ptr<Clock> clock = screen->clock();
    const LandingServices services = screen->lookUpServices();

    if (services.tunnel && guardedRead([&] { return services.tunnel->answers(); }))
        screen->markDone(LandingCheckIds::simulation);

    if (services.api) {
        const bool fast = co_await canUseFastPath(services, clock);
        if (fast) {
            mark(screen, LandingCheckIds::account);
            mark(screen, LandingCheckIds::privacy);
            // Leaves before the start-up sequence is even begun: the cached state is enough to
            // light both marks, and the network work follows in the background.
            if (screen)
                screen->finish();
            QFuture<void> startup = guarded<void>([&] { return services.api->runStartupSequence(); });
            auto background = accountStepsAfterStartup(screen, services, startup, clock);
            Q_UNUSED(background);
            co_return;
        }
    }

    // A landing that went away during the fast-path check stops here, before a start-up sequence
    // is begun for it.
    if (!shown)
        co_return;
    if (!services.api) {
        screen->finish();
        co_return;
    }

    QFuture<void> startup = guarded<void>([&] { return services.api->runStartupSequence(); });
    const WaitResult<void> started = co_await waitAtMost(startup, LandingScreen::startupWait, clock);
    switch (started.outcome) {
    case WaitOutcome::completed: {
        auto steps = runAccountSteps(screen, services, clock);
        co_await std::move(steps);
        break;
    }
    // The account steps are skipped, so their two marks stay dark, but the landing still exits
    // below.
    case WaitOutcome::failed:
        break;
    case WaitOutcome::timedOut: {
        // Hands on the same future, so the sequence is not run twice; the landing leaves after 8
        // seconds while the account steps wait for it.
        auto background = accountStepsAfterStartup(screen, services, startup, clock);
        Q_UNUSED(background);
        break;
    }
    }
    if (screen)
        screen->finish();
}

} // namespace

LandingScreen::LandingScreen(QObject* parent)
    : LandingScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

LandingScreen::LandingScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
{
}

LandingScreen::~LandingScreen()
{
    dispose();
}

void LandingScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void LandingScreen::attachToWindow(QQuickWindow* window)
{
    if (!window || bootStarted_ || firstFrame_)
        return;
    // The signal may come from the render thread; the hook runs here.
    firstFrame_ = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(firstFrame_);
            onFirstFrame();
        },
        Qt::QueuedConnection);
    // Asks for a frame, since an idle window might not draw another one and the hook would not
    // fire.
    window->update();
}

void LandingScreen::onFirstFrame()
{
    if (bootStarted_ || !page_.mounted())
        return;
    StartupTrace::instance().mark(QStringLiteral("landing first frame"));
    startBootChecks();
}

void LandingScreen::startBootChecks()
{
    // Set before the coroutine starts, bootStarted_ turns a second frame or a direct call into a
    // no-op.
    if (bootStarted_ || !page_.mounted())
        return;
    bootStarted_ = true;
    auto running = runBootChecks(QPointer<LandingScreen>(this));
    Q_UNUSED(running);
}

void LandingScreen::markDone(const QString& id)
{
    if (!page_.mounted() || doneChecks_.contains(id))
        return;
    doneChecks_.append(id);
    Q_EMIT doneChecksChanged();
}

bool LandingScreen::isDone(const QString& id) const
{
    return doneChecks_.contains(id);
}

void LandingScreen::finish()
{
    // Goes through the clock even for 0 ms, so the fade does not begin inside the caller.
    finishTimer_ = dependencies_.clock->callAfter(std::chrono::milliseconds(0), [this] { runFinishTimer(); });
}

void LandingScreen::runFinishTimer()
{
    finishTimer_.reset();
    if (!page_.mounted() || fadeTimer_ || navigated_)
        return;
    // Sets the start back by the part already faded: a value of 0.5 puts it 210 ms ago, so the
    // fade goes on from there, and 0 starts it now.
    fadeStartedAt_
        = dependencies_.clock->now() - std::chrono::milliseconds(std::llround(exitFade_ * fadeDuration.count()));
    stepFade();
}

void LandingScreen::stepFade()
{
    fadeTimer_.reset();
    if (!page_.mounted())
        return;
    const auto elapsed = dependencies_.clock->now() - fadeStartedAt_;
    // Progress comes from the clock, not from counting steps, so late timers do not lengthen the
    // fade: 105 ms gives 0.25, and 500 ms is clamped to 1.
    const qreal value = std::clamp(qreal(elapsed.count()) / qreal(fadeDuration.count()), qreal(0), qreal(1));
    if (value != exitFade_) {
        exitFade_ = value;
        Q_EMIT exitFadeChanged();
    }
    if (value < 1) {
        const auto left = fadeDuration - elapsed;
        // The last step is cut short to end on time: at 410 ms the next call comes after 10 ms,
        // not 16.
        fadeTimer_ = dependencies_.clock->callAfter(std::min(fadeStep, left), [this] { stepFade(); });
        return;
    }
    // Tested again because a handler of exitFadeChanged may have disposed the screen. navigated_
    // is set even when another page is current, so a later finish cannot restart the exit.
    if (page_.mounted() && !navigated_) {
        navigated_ = true;
        // Replaced but not yet destroyed: the page above it stays.
        if (dependencies_.isCurrent())
            Q_EMIT navigate(dashboardLocation);
    }
}

void LandingScreen::dispose()
{
    page_.dispose();
    finishTimer_.reset();
    fadeTimer_.reset();
    disconnect(firstFrame_);
}

QVariantList LandingScreen::checks() const
{
    QVariantList list;
    for (const LandingCheck& check : LandingCheck::all())
        list.append(QVariant::fromValue(check));
    return list;
}

QString LandingScreen::labelFor(const QString& id, AppLocalizations* messages) const
{
    return LandingCheck::labelFor(id, messages);
}

LandingServices LandingScreen::lookUpServices() const
{
    try {
        return dependencies_.services();
    } catch (...) {
        // With no services at all, the boot checks mark only the app and go straight to finish.
        return {};
    }
}

} // namespace quorval
