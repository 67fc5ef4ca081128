// Each of the dashboard's parts on a scope of its own, without a screen,
// and the answers that come after the page is gone.

#include "dashboard_screen_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dashboard_testing::PartScope;
using quorval::DashboardConnectFlow;
using quorval::DashboardExpiryGuard;
using quorval::DashboardLatencyTest;
using quorval::DashboardStatusWatch;

namespace {

// Runs the connect flow, the status watch, the latency test and the expiry guard each on a bare
// scope, then drives the whole screen through replies that arrive once the page has been left.
// Results are read from the counters and lists the fakes keep, and timed steps come due when a
// test advances the fake clock. The late-reply tests hold an answer back with a gate, or with a
// stop that takes no effect, leave the page, let the answer through and expect no trace of it. The
// counts are exact, so a repeated request fails a test as surely as a missing one.
TEST(DashboardPartsTest, TheConnectFlowStartsOverItsScopeAlone)
{
    PartScope part;
    // The flow is handed the guard, so the guard is declared first and is destroyed last.
    DashboardExpiryGuard expiry(part.scope, false);
    DashboardConnectFlow flow(part.scope, expiry);
    std::vector<bool> busyAtEachChange;
    std::vector<bool> awaitingAtEachChange;
    // Both flags are read in the same signal, so the two lists stay equally long and one index
    // describes one moment.
    QObject::connect(&flow, &DashboardConnectFlow::busyChanged, [&] {
        busyAtEachChange.push_back(flow.connectBusy());
        awaitingAtEachChange.push_back(flow.awaitingBackend());
    });

    ASSERT_TRUE(testing_support::runTask(flow.onConnectPressed()));

    EXPECT_EQ(part.fakes.tunnel->starts(), 1);
    EXPECT_TRUE(flow.connectAttempt());
    EXPECT_TRUE(flow.isCheckPending());
    // The status watch hears of each stretch of work, the backend's reach
    // and the start, when it begins and when it ends, and of the end of the
    // configuration's wait for the backend within the start.
    EXPECT_EQ(busyAtEachChange, (std::vector<bool> {true, false, true, true, false}));
    // Paired with the list above, the fourth signal reads busy true and awaiting false: the wait
    // for the backend ends while the start goes on. The other four change both flags together.
    EXPECT_EQ(awaitingAtEachChange, (std::vector<bool> {true, false, true, false, false}));
    // The check left pending by the press comes due within these five seconds; the configuration
    // is then saved exactly once.
    part.fakes.clock->advance(5s);
    EXPECT_EQ(part.fakes.api->saved, std::vector<QString> {"CONFIG"});
}

TEST(DashboardPartsTest, TheStatusWatchFollowsTheConnectWorkItIsGiven)
{
    // The notice's state belongs to the class and outlives each watch, so it is cleared here and
    // again at the end to keep the tests independent of their order.
    DashboardStatusWatch::resetNoticeForTesting();
    PartScope part;
    bool busy = false;
    DashboardStatusWatch watch(part.scope, [&] { return busy; });
    watch.updateStatusWatch();
    EXPECT_FALSE(watch.watchActive());

    busy = true;
    // The watch reads the busy flag through the callback, so a change of the local variable is
    // followed by an update call before anything is expected of it.
    watch.updateStatusWatch();
    EXPECT_TRUE(watch.watchActive());
    part.fakes.clock->advance(5s);
    ASSERT_EQ(part.fakes.environment->notices.size(), 1u);

    busy = false;
    watch.updateStatusWatch();
    EXPECT_FALSE(part.fakes.environment->notices[0]->open);
    EXPECT_FALSE(watch.watchActive());
    DashboardStatusWatch::resetNoticeForTesting();
}

TEST(DashboardPartsTest, TheLatencyTestRunsOnceUntilItIsReset)
{
    PartScope part;
    DashboardLatencyTest latency(part.scope);
    int changes = 0;
    QObject::connect(&latency, &DashboardLatencyTest::changed, [&] { ++changes; });
    ASSERT_TRUE(testing_support::runTask(latency.runLatencyTest(false)));
    // The second run completes without another server load and without another change signal.
    ASSERT_TRUE(testing_support::runTask(latency.runLatencyTest(false)));
    EXPECT_EQ(part.fakes.api->serverLoads, 1);
    EXPECT_TRUE(latency.latencyTestStarted());
    // The first run found no servers and said so once.
    EXPECT_EQ(changes, 1);
    // Counting starts again so that the signal sent by the reset is measured on its own.
    changes = 0;

    latency.reset();
    EXPECT_FALSE(latency.latencyTestStarted());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(testing_support::runTask(latency.runLatencyTest(false)));
    EXPECT_EQ(part.fakes.api->serverLoads, 2);
}

TEST(DashboardPartsTest, TheExpiryGuardChecksEveryMinuteFromItsStartUntilItsStop)
{
    PartScope part;
    part.fakes.tunnel->status_ = "STARTED";
    part.fakes.api->expiresAt = dashboard_testing::kFuture;
    DashboardExpiryGuard guard(part.scope, false);
    guard.start();
    EXPECT_EQ(part.fakes.tunnel->stops(), 0);

    part.fakes.api->expiresAt = dashboard_testing::kPast;
    // One minute brings the next periodic check, which now meets a past expiry. The stop is waited
    // for because it may need turns of the event loop.
    part.fakes.clock->advance(60s);
    ASSERT_TRUE(testing_support::waitUntil([&] { return part.fakes.tunnel->stops() == 1; }));
    EXPECT_TRUE(guard.expiryWarningShown());

    guard.stop();
    // The tunnel runs again with the expiry still in the past, so a guard that kept checking would
    // raise the count to two within these two minutes.
    part.fakes.tunnel->set("STARTED");
    part.fakes.clock->advance(120s);
    EXPECT_EQ(part.fakes.tunnel->stops(), 1);
}

// ---- answers after the page is gone ----

class DashboardLateAnswerTest : public dashboard_testing::DashboardScreenFixture {
public:
    // The view goes: the page is disposed, or the screen is gone altogether.
    void leave(bool destroy)
    {
        // Disposal comes first in both variants; the second also deletes the screen, so the
        // pending work resumes without the object it began on.
        screen->dispose();
        if (destroy)
            screen.reset();
    }
};

TEST_F(DashboardLateAnswerTest, AConfigurationThatComesAfterThePageIsGoneStartsNothing)
{
    for (const bool destroy : {false, true}) {
        fakes = dashboard_testing::FakeDashboard {};
        make();
        // The gate is set after the first frame, so it holds the request made by the press below.
        fakes.api->configGate = quorval::Deferred<bool>();
        auto flow = screen->connectFlow().onConnectPressed();
        leave(destroy);
        fakes.api->configGate->resolve(true);
        ASSERT_TRUE(testing_support::runTask(std::move(flow)));
        fakes.clock->advance(10s);
        EXPECT_TRUE(fakes.tunnel->toggles.empty()) << destroy;
        EXPECT_TRUE(texts().isEmpty()) << destroy;
        EXPECT_TRUE(fakes.api->saved.empty()) << destroy;
    }
}

TEST_F(DashboardLateAnswerTest, ARetryWhoseMembershipAnswerComesAfterThePageIsGoneRetriesNothing)
{
    for (const bool destroy : {false, true}) {
        fakes = dashboard_testing::FakeDashboard {};
        fakes.tunnel->startHolds = false;
        make();
        press();
        // The press has already finished; this gate catches the membership request that the check
        // makes five seconds later.
        fakes.api->refreshGate = quorval::Deferred<bool>();
        fakes.clock->advance(5s);
        ASSERT_EQ(fakes.api->refreshes, 1);
        leave(destroy);
        fakes.api->refreshGate->resolve(true);
        dashboard_testing::settleEvents();
        fakes.clock->advance(10s);
        EXPECT_EQ(fakes.tunnel->starts(), 1) << destroy;
        EXPECT_EQ(fakes.api->unsavedFetches, 0) << destroy;
        EXPECT_TRUE(texts().isEmpty()) << destroy;
        EXPECT_TRUE(fakes.environment->locations.isEmpty()) << destroy;
    }
}

TEST_F(DashboardLateAnswerTest, AnExpiryDisconnectThatEndsAfterTheScreenIsGoneWarnsNothing)
{
    fakes.tunnel->status_ = "STARTED";
    // The stop is counted but the status stays STARTED, which keeps the disconnect unfinished
    // until the test writes STOPPED after the screen is gone.
    fakes.tunnel->stopTakesEffect = false;
    fakes.api->expiresAt = dashboard_testing::kPast;
    make();
    ASSERT_EQ(fakes.tunnel->stops(), 1);
    leave(true);
    fakes.tunnel->status_ = "STOPPED";
    fakes.clock->advance(3s);
    EXPECT_TRUE(fakes.environment->messages.empty());
    // Only the check asked before the disconnect; none after it.
    EXPECT_EQ(fakes.api->refreshes, 1);
}

TEST_F(DashboardLateAnswerTest, APickerWhoseListComesAfterThePageIsGoneDoesNotOpen)
{
    make();
    int opened = 0;
    QObject::connect(screen.get(), &quorval::DashboardScreen::serverPickerReady, [&] { ++opened; });
    fakes.api->serversGate = quorval::Deferred<bool>();
    screen->openServerPicker();
    // The screen is disposed but not deleted, so the connection still stands and a count of zero
    // means the signal was not sent.
    screen->dispose();
    fakes.api->serversGate->resolve(true);
    dashboard_testing::settleEvents();
    EXPECT_EQ(opened, 0);

    // The same with the page shown: it opens.
    fakes = dashboard_testing::FakeDashboard {};
    make();
    // The new screen needs its own connection, since the earlier one ended with the old screen.
    QObject::connect(screen.get(), &quorval::DashboardScreen::serverPickerReady, [&] { ++opened; });
    screen->openServerPicker();
    dashboard_testing::settleEvents();
    EXPECT_EQ(opened, 1);
}

// Three taps on the zone tile while the list is still being fetched open
// one picker; a tap after it opened opens it again.
TEST_F(DashboardLateAnswerTest, TapsWhileTheListLoadsOpenOnePicker)
{
    fakes.api->serverList = {};
    make();
    int opened = 0;
    QObject::connect(screen.get(), &quorval::DashboardScreen::serverPickerReady, [&] { ++opened; });
    fakes.api->serversGate = quorval::Deferred<bool>();
    for (int tap = 0; tap < 3; ++tap)
        screen->openServerPicker();
    fakes.api->serversGate->resolve(true);
    dashboard_testing::settleEvents();
    EXPECT_EQ(opened, 1);
    // Without the gate the fourth tap is not held up, and the total goes from one to two.
    fakes.api->serversGate.reset();
    screen->openServerPicker();
    dashboard_testing::settleEvents();
    EXPECT_EQ(opened, 2);
}

} // namespace
