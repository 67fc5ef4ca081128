// The landing's boot checks against fake providers on a hand-moved clock.

#include "fake_landing_services.h"

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "shell/landing/bounded_wait.h"
#include "shell/landing/landing_check.h"
#include "shell/landing/landing_screen.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using landing_test::FakeProviders;
using quorval::LandingScreen;
using shell_testing::ManualClock;

namespace {

// Writes to out when the wait ends and not before, so an empty optional means still waiting. The
// task starts running at the call and suspends at co_await; out must therefore outlive the wait.
// Without a limit the clock is not used.
QCoro::Task<> recordWait(QFuture<bool> work, std::optional<std::chrono::milliseconds> limit,
    std::shared_ptr<ManualClock> clock, std::optional<quorval::WaitResult<bool>>* out)
{
    if (limit) {
        auto waiting = quorval::waitAtMost(work, *limit, clock);
        *out = co_await std::move(waiting);
    } else {
        auto waiting = quorval::waitUntilSettled(work);
        *out = co_await std::move(waiting);
    }
}

QCoro::Task<> recordVoidWait(
    QFuture<void> work, std::shared_ptr<ManualClock> clock, std::optional<quorval::WaitResult<void>>* out)
{
    auto waiting = quorval::waitAtMost(work, 1s, clock);
    *out = co_await std::move(waiting);
}

// A task that ends when the clock has moved 10 ms. The promise lives in the coroutine's frame,
// which persists while suspended, so the timer's callback may hold it by reference.
QCoro::Task<int> answerLater(std::shared_ptr<ManualClock> clock)
{
    QPromise<void> tick;
    tick.start();
    QFuture<void> ticked = tick.future();
    auto timer = clock->callAfter(10ms, [&tick] { tick.finish(); });
    co_await ticked;
    co_return 7;
}

// Builds a landing on the fakes before each test. The services are looked up through a lambda that
// reads the with... flags when called, so a test can still change them between SetUp() and
// start().
class LandingScreenTest : public ::testing::Test {
protected:
    void SetUp() override { makeScreen(); }

    void makeScreen()
    {
        LandingScreen::Dependencies dependencies;
        dependencies.clock = clock;
        dependencies.services = [this] { return services(); };
        screen = std::make_unique<LandingScreen>(dependencies);
        // A spy is bound to one sender, so it is made anew together with the screen.
        navigations = std::make_unique<QSignalSpy>(screen.get(), &LandingScreen::navigate);
    }

    quorval::LandingServices services() const
    {
        // Works on a copy of the pointers: a provider hidden from the landing stays in fakes,
        // where its counts can still be read.
        quorval::LandingServices found = fakes.services();
        if (!withTunnel)
            found.tunnel.reset();
        if (!withApi)
            found.api.reset();
        if (!withSettings)
            found.settings.reset();
        return found;
    }

    void start()
    {
        // The settling afterwards delivers futures that were finished beforehand, so expectations
        // right after start() see their effect.
        screen->startBootChecks();
        landing_test::settle();
    }

    QStringList done() const { return screen->doneChecks(); }
    // Exactly one: a second navigation makes this false again.
    bool navigated() const { return navigations->count() == 1; }

    // A session restored from storage with the settings already loaded
    // and a membership in the cache.
    void restoredSession()
    {
        fakes.api->restoredSession = true;
        // Settled before start(), so the landing receives a future that is already finished.
        fakes.settings->load.succeed();
    }

    std::shared_ptr<ManualClock> clock = landing_test::makeClock();
    FakeProviders fakes;
    bool withTunnel = true;
    bool withApi = true;
    bool withSettings = true;
    // Declared after the clock and the fakes, and so destroyed before them; its services lambda
    // reads this fixture.
    std::unique_ptr<LandingScreen> screen;
    std::unique_ptr<QSignalSpy> navigations;
};

TEST_F(LandingScreenTest, ARestoredSessionTakesTheFastPathAndLeavesTheAccountStepsRunning)
{
    restoredSession();
    start();

    // Account and privacy are marked although the start-up sequence is still pending: the fast
    // path asks for it but does not wait.
    EXPECT_EQ(done(), (QStringList {"app", "simulation", "account", "privacy"}));
    EXPECT_EQ(fakes.api->startup.calls, 1);
    EXPECT_EQ(fakes.api->auth.calls, 0);

    // The fade lasts 420 ms. At 419 the landing must still be there, and one more millisecond ends
    // it.
    clock->advance(419ms);
    EXPECT_FALSE(navigated());
    EXPECT_GT(screen->exitFade(), 0.9);
    clock->advance(1ms);
    ASSERT_TRUE(navigated());
    EXPECT_EQ(navigations->first().first().toString(), "/dashboard");
    EXPECT_EQ(screen->exitFade(), 1.0);

    // The start-up sequence ends after the landing has gone: the account
    // steps still run, and the guest account is made when needed.
    screen.reset();
    fakes.api->startup.succeed();
    landing_test::settle();
    EXPECT_EQ(fakes.api->auth.calls, 1);
    EXPECT_EQ(fakes.api->lastAuthUsedSharedAnswer, true);
    // No one is signed in, so the next step is the guest account, and the catalogue follows once
    // that is made.
    fakes.api->auth.succeed(false);
    landing_test::settle();
    EXPECT_EQ(fakes.api->guest.calls, 1);
    fakes.api->guest.succeed(true);
    landing_test::settle();
    EXPECT_EQ(fakes.api->shop.calls, 1);
}

// The limit on the settings is tested from both sides, at 1499 and 1500 ms. The start-up sequence
// is asked for when that wait is over, which makes its call count the sign that the fast path was
// given up.
TEST_F(LandingScreenTest, SettingsStillLoadingAfterOneAndAHalfSecondsRefuseTheFastPath)
{
    fakes.api->restoredSession = true;
    start();
    EXPECT_EQ(fakes.api->startup.calls, 0);

    clock->advance(1499ms);
    EXPECT_EQ(fakes.api->startup.calls, 0);
    clock->advance(1ms);
    EXPECT_EQ(fakes.api->startup.calls, 1);
    EXPECT_FALSE(done().contains("account"));
    // Neither about to leave nor leaving: the landing now waits on the normal path.
    EXPECT_FALSE(screen->isFinishPending() || screen->isFading());

    // The settings arriving now change nothing: the normal path waits for
    // the start-up sequence.
    fakes.settings->load.succeed();
    landing_test::settle();
    EXPECT_FALSE(done().contains("privacy"));
    fakes.api->startup.succeed();
    landing_test::settle();
    EXPECT_TRUE(done().contains("account"));
}

TEST_F(LandingScreenTest, NoCachedMembershipRefusesTheFastPath)
{
    restoredSession();
    fakes.settings->cachedMembership = false;
    start();
    // The session and the settings are both ready here, so the missing membership alone keeps
    // account and privacy unmarked.
    EXPECT_EQ(done(), (QStringList {"app", "simulation"}));
    EXPECT_EQ(fakes.api->startup.calls, 1);
}

TEST_F(LandingScreenTest, OfflineTheLandingLeavesWithoutAskingForTheAccountOrTheCatalogue)
{
    fakes.api->endpointUnavailable = true;
    start();
    // The sequence succeeds, yet with the endpoint unavailable the landing leaves at once and the
    // account steps are skipped.
    fakes.api->startup.succeed();
    landing_test::settle();
    clock->advance(420ms);

    ASSERT_TRUE(navigated());
    EXPECT_EQ(done(), (QStringList {"app", "simulation"}));
    EXPECT_EQ(fakes.api->auth.calls, 0);
    EXPECT_EQ(fakes.api->guest.calls, 0);
    EXPECT_EQ(fakes.api->shop.calls, 0);
}

TEST_F(LandingScreenTest, AStartUpSequenceSlowerThanEightSecondsLeavesAtEightSecondsPlusTheFade)
{
    start();
    // 7999 + 1 ms reaches the limit of 8 s, and 419 + 1 ms the end of the fade, so navigation
    // comes at 8420 ms.
    clock->advance(7999ms);
    EXPECT_FALSE(screen->isFinishPending() || screen->isFading());
    clock->advance(1ms);
    EXPECT_TRUE(screen->isFinishPending() || screen->isFading());
    clock->advance(419ms);
    EXPECT_FALSE(navigated());
    clock->advance(1ms);
    EXPECT_TRUE(navigated());
    EXPECT_FALSE(done().contains("account"));

    // Waiting stopped, the sequence did not: nobody cancelled it, and its
    // end still runs the account steps in the background.
    EXPECT_FALSE(fakes.api->startup.cancelled());
    fakes.api->startup.succeed();
    landing_test::settle();
    // This screen has navigated but is not disposed, so the late mark is still recorded.
    EXPECT_TRUE(done().contains("account"));
    EXPECT_EQ(fakes.api->auth.calls, 1);
}

TEST_F(LandingScreenTest, AFailingStartUpSequenceLeavesAtOnceWithoutTheAccountSteps)
{
    start();
    // Far below the limit of 8 s, so the exit that follows comes from the failure and not from a
    // timeout.
    clock->advance(2s);
    fakes.api->startup.fail();
    landing_test::settle();
    EXPECT_TRUE(screen->isFinishPending() || screen->isFading());
    clock->advance(420ms);
    EXPECT_TRUE(navigated());
    EXPECT_EQ(fakes.api->auth.calls, 0);
}

TEST_F(LandingScreenTest, AnEmptyBonusListKeepsThePrivacyCheckWaitingAndTheLandingStillLeaves)
{
    // Products keep their default of true, which leaves the empty bonus list as the one thing
    // holding back the privacy mark.
    fakes.api->bonuses = false;
    fakes.api->loggedIn = true;
    start();
    fakes.api->startup.succeed();
    landing_test::settle();
    fakes.api->auth.succeed(true);
    landing_test::settle();
    // Someone is signed in, so no guest account is asked for and the catalogue comes next.
    EXPECT_EQ(fakes.api->guest.calls, 0);
    fakes.api->shop.succeed();
    landing_test::settle();
    clock->advance(420ms);

    EXPECT_TRUE(navigated());
    EXPECT_EQ(done(), (QStringList {"app", "simulation", "account"}));
}

// Counterpart of the test above with both lists filled. The marks appear in the order the checks
// complete, with simulation ahead of account.
TEST_F(LandingScreenTest, AProductAndABonusLightThePrivacyCheck)
{
    fakes.api->loggedIn = true;
    start();
    fakes.api->startup.succeed();
    landing_test::settle();
    fakes.api->auth.succeed(true);
    landing_test::settle();
    fakes.api->shop.succeed();
    landing_test::settle();
    EXPECT_EQ(done(), (QStringList {"app", "simulation", "account", "privacy"}));
}

TEST_F(LandingScreenTest, EveryLaterWaitIsBoundedAndTheLongestStayIsAboutThirtyFourSeconds)
{
    start();
    // 100 ms short of the limit of 8 s. The wait for the authentication check starts counting from
    // here, not from the start of the landing.
    clock->advance(7900ms);
    fakes.api->startup.succeed();
    landing_test::settle();
    EXPECT_TRUE(done().contains("account"));

    // The check answers just in time that no one is signed in: the guest
    // account is asked for, then the catalogue; both run into their limits.
    clock->advance(7900ms);
    fakes.api->auth.succeed(false);
    landing_test::settle();
    EXPECT_EQ(fakes.api->guest.calls, 1);
    // The guest account has 10 s. It never answers, and at the limit the landing moves on to the
    // catalogue instead of leaving.
    clock->advance(9999ms);
    EXPECT_EQ(fakes.api->shop.calls, 0);
    clock->advance(1ms);
    EXPECT_EQ(fakes.api->shop.calls, 1);
    clock->advance(7999ms);
    EXPECT_FALSE(screen->isFinishPending() || screen->isFading());
    // One step covers the last millisecond of the catalogue's 8 s and the whole fade that starts
    // there.
    clock->advance(1ms + 420ms);
    EXPECT_TRUE(navigated());
    // The sum is 34220 ms: two answers just in time, two waits run to their limits, and the fade.
    EXPECT_EQ(clock->now() - ManualClock::kStart, 7900ms + 7900ms + 10000ms + 8000ms + 420ms);
    // Running into a limit ends the landing's wait and leaves the work itself going.
    EXPECT_FALSE(fakes.api->guest.cancelled());
    EXPECT_FALSE(fakes.api->shop.cancelled());
}

TEST_F(LandingScreenTest, AnAuthenticationCheckThatTimesOutStartsNoGuestAccount)
{
    start();
    fakes.api->startup.succeed();
    landing_test::settle();
    // A timeout is not the answer "not signed in": the guest account is skipped, while the
    // catalogue is still asked for.
    clock->advance(8000ms);
    EXPECT_EQ(fakes.api->guest.calls, 0);
    EXPECT_EQ(fakes.api->shop.calls, 1);
}

TEST_F(LandingScreenTest, ADisposedScreenDoesNotNavigateWhenItsFadeWouldHaveEnded)
{
    restoredSession();
    start();
    // Stops 200 ms into the fade of 420 ms, so disposal falls in the middle of it.
    clock->advance(200ms);
    EXPECT_TRUE(screen->isFading());
    QSignalSpy spy(screen.get(), &LandingScreen::navigate);
    screen->dispose();
    clock->advance(1s);
    EXPECT_EQ(spy.count(), 0);
    screen.reset();
    clock->advance(1s);
    // Neither the fade nor a bounded wait may leave a timer on the clock once the screen is gone.
    EXPECT_EQ(clock->pending(), 0);
}

// The session dialog opens the sign-in page during the fade: the landing
// is replaced but lives on for its exit, and must not go on to the
// dashboard over it.
TEST_F(LandingScreenTest, ALandingReplacedDuringItsFadeDoesNotNavigate)
{
    bool current = true;
    LandingScreen::Dependencies dependencies;
    dependencies.clock = clock;
    dependencies.services = [this] { return services(); };
    dependencies.isCurrent = [&current] { return current; };
    // Replaces the screen from SetUp(). The fixture's spy watched the old one, hence the local spy
    // below.
    screen = std::make_unique<LandingScreen>(dependencies);
    QSignalSpy spy(screen.get(), &LandingScreen::navigate);
    restoredSession();
    start();
    clock->advance(200ms);
    ASSERT_TRUE(screen->isFading());
    current = false;
    // Goes well past the end of the fade. The landing has to notice that it is no longer current,
    // stop fading and send nothing.
    clock->advance(1s);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(screen->isFading());
    // The screen is a fixture member and would outlive the local flag that isCurrent reads by
    // reference, so it is dropped while the flag still exists.
    screen.reset();
}

TEST_F(LandingScreenTest, MarksArrivingAfterDisposalAreIgnored)
{
    start();
    screen->dispose();
    fakes.api->startup.succeed();
    landing_test::settle();
    // The list stays as it was at disposal; account is missing from it even though the sequence
    // succeeded.
    EXPECT_EQ(done(), (QStringList {"app", "simulation"}));
    // The account steps still ran: only the marks are dropped.
    EXPECT_EQ(fakes.api->auth.calls, 1);
}

TEST_F(LandingScreenTest, MissingProvidersLeaveTheirChecksWaiting)
{
    struct Case {
        bool tunnel;
        bool tunnelThrows;
        bool api;
        QStringList done;
    };
    // No row has an API, so account and privacy stay unmarked. A tunnel that throws counts like a
    // missing one: simulation waits, and the exception does not get out of the landing.
    for (const Case& c : std::vector<Case> {
             {false, false, false, {"app"}},
             {true, true, false, {"app"}},
             {true, false, false, {"app", "simulation"}},
         }) {
        withTunnel = c.tunnel;
        fakes.tunnel->throws = c.tunnelThrows;
        withApi = c.api;
        // The boot checks run once for each screen, so each row needs a new one. The clock is
        // shared and simply moves on by 420 ms a row.
        makeScreen();
        start();
        EXPECT_EQ(done(), c.done);
        // No ApiProvider: straight to the exit.
        clock->advance(420ms);
        EXPECT_TRUE(navigated());
    }
}

TEST_F(LandingScreenTest, NoSettingsRulesOutTheFastPath)
{
    fakes.api->restoredSession = true;
    withSettings = false;
    start();
    // Asked for without moving the clock: with no settings to wait for, the 1.5 s do not apply.
    EXPECT_EQ(fakes.api->startup.calls, 1);
    EXPECT_FALSE(done().contains("account"));
}

TEST_F(LandingScreenTest, TheBootChecksRunOnceAndFinishingTwiceNavigatesOnce)
{
    fakes.api->endpointUnavailable = true;
    start();
    start();
    EXPECT_EQ(fakes.api->startup.calls, 1);
    fakes.api->startup.succeed();
    landing_test::settle();
    clock->advance(100ms);
    // Called 100 ms into the running fade. The second that follows is long enough for a restarted
    // fade to end too, so a repeated navigation would be counted.
    screen->finish();
    clock->advance(1s);
    EXPECT_EQ(navigations->count(), 1);
}

TEST(LandingBoundedWait, ATimedOutWaitLeavesTheWorkToOthers)
{
    auto clock = landing_test::makeClock();
    landing_test::Pending<bool> work;
    std::optional<quorval::WaitResult<bool>> bounded;
    std::optional<quorval::WaitResult<bool>> unbounded;
    // Both waits rest on the same shared state, one limited to 100 ms and the other open-ended.
    // The tasks are kept in variables declared after the results they write to.
    auto first = recordWait(work.future(), 100ms, clock, &bounded);
    auto second = recordWait(work.future(), std::nullopt, clock, &unbounded);

    clock->advance(100ms);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->outcome, quorval::WaitOutcome::timedOut);
    EXPECT_FALSE(unbounded);
    // Cancelling at the timeout would also have ended the second wait.
    EXPECT_FALSE(work.cancelled());

    work.succeed(true);
    landing_test::settle();
    ASSERT_TRUE(unbounded);
    EXPECT_EQ(unbounded->outcome, quorval::WaitOutcome::completed);
    EXPECT_EQ(unbounded->value, true);
    // The late answer reaches the open wait but does not rewrite an outcome already given.
    EXPECT_EQ(bounded->outcome, quorval::WaitOutcome::timedOut);
}

TEST(LandingBoundedWait, AFailureIsAnOutcomeAndATaskBecomesASharedFuture)
{
    auto clock = landing_test::makeClock();
    landing_test::Pending<void> work;
    std::optional<quorval::WaitResult<void>> failed;
    auto waiting = recordVoidWait(work.future(), clock, &failed);
    work.fail();
    landing_test::settle();
    ASSERT_TRUE(failed);
    // The exception set on the promise arrives as a value and is not rethrown into the waiting
    // coroutine.
    EXPECT_EQ(failed->outcome, quorval::WaitOutcome::failed);

    QFuture<int> shared = quorval::futureOf(answerLater(clock));
    EXPECT_FALSE(shared.isFinished());
    clock->advance(10ms);
    ASSERT_TRUE(shared.isFinished());
    EXPECT_EQ(shared.result(), 7);
    // Read a second time through a copy: result() leaves the value in place, so several holders
    // can read it.
    EXPECT_EQ(QFuture<int>(shared).result(), 7);
}

TEST(LandingChecks, FourChecksInDisplayOrderWithTheirLabels)
{
    const auto& checks = quorval::LandingCheck::all();
    QStringList ids;
    for (const auto& check : checks)
        ids << check.id;
    // Display order differs from the order of completion, where simulation comes second.
    EXPECT_EQ(ids, (QStringList {"app", "account", "privacy", "simulation"}));

    const auto english = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("en")));
    const auto chinese = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("zh")));
    ASSERT_TRUE(english && chinese);
    for (const auto& check : checks) {
        // Without localizations the default label is the fallback. English must equal it, and
        // Chinese must differ, which shows that each id is really looked up.
        EXPECT_EQ(quorval::LandingCheck::labelFor(check.id, nullptr), check.defaultLabel);
        EXPECT_EQ(quorval::LandingCheck::labelFor(check.id, english.get()), check.defaultLabel);
        EXPECT_NE(quorval::LandingCheck::labelFor(check.id, chinese.get()), check.defaultLabel);
    }
}

} // namespace
