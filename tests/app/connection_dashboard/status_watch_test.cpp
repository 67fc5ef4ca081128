// The status watch and its connecting notice.

#include "dashboard_screen_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorval::DashboardStatusWatch;

namespace {

// Moves a fake tunnel through its states and checks when the dashboard's status watch is active
// and when it opens its notice. A test builds the screen with make(), sets a status and a loading
// flag on the tunnel, then advances the fake clock by hand, so the five-second wait costs no real
// time. Opened notices collect in the fake environment, where their count and open flag can be
// read. Whether a notice is open is also asked of DashboardStatusWatch itself, a state not tied to
// one screen.
class StatusWatchTest : public dashboard_testing::DashboardScreenFixture { };

// ---- status watch ----

TEST_F(StatusWatchTest, TheWatchIsNeededInTransitionalStatesOnly)
{
    struct Case {
        QString status;
        bool loading;
        bool needed;
    };
    // The loading flag alone does not decide. STARTED, STOPPING and UNKNOWN need no watch even
    // while loading, STARTING needs one without it, and STOPPED and INVALID need one just while
    // loading.
    const Case cases[] = {
        {"STARTED", true, false},
        {"STOPPING", true, false},
        {"STARTING", false, true},
        {"STOPPED", false, false},
        {"INVALID", false, false},
        {"INVALID", true, true},
        {"STOPPED", true, true},
        {"UNKNOWN", true, false},
    };
    make();
    for (const Case& c : cases) {
        fakes.tunnel->set(c.status, c.loading);
        EXPECT_EQ(watch().needsStatusWatch(), c.needed) << c.status.toStdString() << c.loading;
        EXPECT_EQ(watch().watchActive(), c.needed) << c.status.toStdString() << c.loading;
    }
}

// The notice explains a slow first connection of the tunnel: a press held
// up by the backend (the configuration on its way) shows none, one held up
// in the tunnel's own work (the build before the start) does.
TEST_F(StatusWatchTest, ThePressWatchesTheTunnelsWorkNotTheBackendsAnswer)
{
    enum class Held { config, build };
    struct Case {
        const char* name;
        Held held;
        bool watched;
    };
    for (const Case c : {Case {"config", Held::config, false}, Case {"build", Held::build, true}}) {
        SCOPED_TRACE(c.name);
        // Cleared before the new screen is built, so that nothing of the previous pass's notice
        // carries over.
        quorval::DashboardScreen::resetNoticeForTesting();
        fakes = dashboard_testing::FakeDashboard {};
        make();
        quorval::Deferred<bool> gate;
        if (c.held == Held::config)
            fakes.api->configGate = gate;
        else
            fakes.environment->buildGate = gate;
        auto pressing = flow().onConnectPressed();
        EXPECT_TRUE(screen->connectBusy());
        EXPECT_EQ(fakes.tunnel->status(), "STOPPED");
        EXPECT_EQ(watch().watchActive(), c.watched);
        // Far beyond five seconds, so a count of zero means that no watch ran, not that the wait
        // was too short.
        fakes.clock->advance(60s);
        ASSERT_EQ(fakes.environment->notices.size(), c.watched ? 1u : 0u);
        gate.resolve(true);
        ASSERT_TRUE(testing_support::runTask(std::move(pressing)));
        // Started: the period is over and a notice closes by itself.
        if (c.watched) {
            EXPECT_FALSE(fakes.environment->notices[0]->open);
        }
        EXPECT_FALSE(watch().watchActive());
        // The screen goes before the next pass replaces the fakes it was built on.
        screen.reset();
    }
}

TEST_F(StatusWatchTest, TheNoticeOpensAfterFiveSecondsAndClosesOnStarted)
{
    make();
    fakes.tunnel->startHolds = false;
    fakes.tunnel->set("STARTING", true);
    EXPECT_TRUE(watch().watchActive());
    fakes.clock->advance(4999ms);
    EXPECT_TRUE(fakes.environment->notices.empty());
    fakes.clock->advance(1ms);
    ASSERT_EQ(fakes.environment->notices.size(), 1u);
    EXPECT_TRUE(DashboardStatusWatch::isNoticeOpen());

    fakes.tunnel->set("STARTED");
    EXPECT_FALSE(fakes.environment->notices[0]->open);
    ASSERT_TRUE(testing_support::waitUntil([] { return !DashboardStatusWatch::isNoticeOpen(); }));
    EXPECT_FALSE(watch().noticeShown());
}

TEST_F(StatusWatchTest, TheNoticeWaitsForTheForegroundAndOpensOncePerPeriod)
{
    make();
    fakes.environment->resumed = false;
    fakes.tunnel->set("STOPPED", true);
    fakes.clock->advance(5s);
    fakes.clock->advance(3s);
    EXPECT_TRUE(fakes.environment->notices.empty());
    EXPECT_TRUE(watch().isStatusWatchPending());
    fakes.environment->resumed = true;
    // Eight seconds have passed in the background; the pending watch looks again within a second
    // of the return.
    fakes.clock->advance(1s);
    ASSERT_EQ(fakes.environment->notices.size(), 1u);

    // The user closes it; the period goes on: no second notice.
    fakes.environment->notices[0]->close();
    // Loading STOPPED and loading STARTING both need the watch, so this change stays within the
    // same period.
    fakes.tunnel->set("STARTING", true);
    fakes.clock->advance(20s);
    EXPECT_EQ(fakes.environment->notices.size(), 1u);
}

TEST_F(StatusWatchTest, StoppingNeverOpensANotice)
{
    make();
    fakes.tunnel->set("STOPPING", true);
    fakes.clock->advance(30s);
    EXPECT_TRUE(fakes.environment->notices.empty());
    EXPECT_FALSE(watch().watchActive());
}

} // namespace
