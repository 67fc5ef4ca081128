// The dashboard's connect flow, its checks after a start, the rebuild and
// route mode, the expiry guard and the status watch, over scripted
// providers and a clock moved by hand.

#include "connection/dashboard/dashboard_screen.h"
#include "fake_dashboard_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dashboard_testing::FakeDashboard;
using quorval::DashboardMessageKind;
using quorval::DashboardScreen;

namespace {

const QString kPast = QStringLiteral("2027-01-01T00:00:00Z");
const QString kFuture = QStringLiteral("2027-06-01T00:00:00Z");

class DashboardScreenTest : public ::testing::Test {
public:
    FakeDashboard fakes;
    std::unique_ptr<DashboardScreen> screen;
    QQuickItem view;

    void SetUp() override { DashboardScreen::resetNoticeForTesting(); }
    void TearDown() override
    {
        screen.reset();
        DashboardScreen::resetNoticeForTesting();
    }

    DashboardScreen& make()
    {
        DashboardScreen::Dependencies dependencies;
        dependencies.clock = fakes.clock;
        dependencies.services = [this] { return fakes.services(); };
        dependencies.followLifecycle = false;
        screen = std::make_unique<DashboardScreen>(std::move(dependencies));
        screen->setView(&view);
        screen->onFirstFrame();
        return *screen;
    }

    void press() { ASSERT_TRUE(testing_support::runTask(screen->onConnectPressed())); }
    QStringList texts() const { return fakes.environment->texts(); }
};

// ---- the gates ----

struct GateCase {
    const char* name;
    std::optional<QStringList> kinds;
    QString status;
    bool withApi;
    bool loggedIn;
    bool membership;
    bool expired;
    QString message;
    QString location;
    int starts;
    int stops;
};

class DashboardGateTest : public DashboardScreenTest, public ::testing::WithParamInterface<GateCase> { };

TEST_P(DashboardGateTest, PressPassesOrStopsAtTheFirstGateThatApplies)
{
    const GateCase& c = GetParam();
    fakes.environment->kinds = c.kinds;
    fakes.tunnel->status_ = c.status;
    fakes.withApi = c.withApi;
    fakes.api->loggedIn = c.loggedIn;
    fakes.api->membership = c.membership;
    fakes.api->expired = c.expired;
    fakes.api->expiresAt = kFuture;
    make();

    press();

    // The log is cleared only for a start.
    EXPECT_EQ(fakes.tunnel->clears, c.starts);
    EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList {c.message});
    EXPECT_EQ(fakes.environment->locations, c.location.isEmpty() ? QStringList() : QStringList {c.location});
    EXPECT_EQ(fakes.tunnel->starts(), c.starts);
    EXPECT_EQ(fakes.tunnel->stops(), c.stops);
    EXPECT_FALSE(screen->connectBusy());
}

INSTANTIATE_TEST_SUITE_P(Gates, DashboardGateTest,
    ::testing::Values(GateCase {"OfflineWhileStartedKeepsTheTunnel", QStringList {}, "STARTED", true, true, true, false,
                          "No network connection. Please check your Wi-Fi or mobile data.", "", 0, 0},
        GateCase {"OnlyNoneIsOffline", QStringList {"none"}, "STOPPED", true, true, true, false,
            "No network connection. Please check your Wi-Fi or mobile data.", "", 0, 0},
        GateCase {"AFailedQueryCountsAsOnline", std::nullopt, "STOPPED", true, true, true, false, "", "", 1, 0},
        GateCase {"StartedStops", QStringList {"ethernet"}, "STARTED", true, false, false, true, "", "", 0, 1},
        GateCase {"NoApiProvider", QStringList {"wifi"}, "STOPPED", false, true, true, false, "Something went wrong",
            "", 0, 0},
        GateCase {"SignedOut", QStringList {"wifi"}, "STOPPED", true, false, true, false, "Please login to continue",
            "/profile?showLoginGuide=true", 0, 0},
        GateCase {"NoMembership", QStringList {"wifi"}, "STOPPED", true, true, false, true,
            "Please activate a membership to continue", "/shop", 0, 0},
        GateCase {
            "NoFlagButAFutureExpiryConnects", QStringList {"wifi"}, "INVALID", true, true, false, false, "", "", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashboardScreenTest, AnExpiredMembershipIsRefreshedBeforeTheStart)
{
    struct Case {
        bool refreshFails;
        std::optional<QString> after;
        int starts;
        QStringList messages;
        QStringList locations;
    };
    const Case cases[] = {
        // A failed refresh goes on and connects.
        {true, std::nullopt, 1, {}, {}},
        {false, kFuture, 1, {}, {}},
        {false, kPast, 0, {"Your membership has expired. Please renew to continue."}, {"/shop"}},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.api->expiresAt = kPast;
        fakes.api->refreshFails = c.refreshFails;
        if (c.after)
            fakes.api->expiryAfterRefresh = c.after;
        make();
        press();
        EXPECT_EQ(fakes.api->refreshes, 1);
        EXPECT_EQ(fakes.tunnel->starts(), c.starts);
        EXPECT_EQ(texts(), c.messages);
        EXPECT_EQ(fakes.environment->locations, c.locations);
        if (c.refreshFails) {
            EXPECT_TRUE(
                fakes.environment->lines.first().startsWith("[Dashboard] membership refresh before connect failed: "));
        }
    }
}

TEST_F(DashboardScreenTest, AStartBuildsTheFetchedConfigurationWithZoneAndRouteMode)
{
    fakes.settings->zone = QStringLiteral("DE");
    fakes.settings->global = true;
    make();
    press();
    ASSERT_EQ(fakes.tunnel->toggles.size(), 1u);
    EXPECT_EQ(*fakes.tunnel->toggles[0], "built(CONFIG,global,DE)");
    // The fetched text, not the built one, is kept.
    EXPECT_EQ(screen->currentConfig(), "CONFIG");
    EXPECT_TRUE(screen->connectAttempt());
    EXPECT_FALSE(screen->connectBusy());
    EXPECT_TRUE(screen->isCheckPending());
}

TEST_F(DashboardScreenTest, NoConfigurationAnywhereShowsTheMessageAndClearsBothFlags)
{
    fakes.api->config.reset();
    make();
    press();
    EXPECT_EQ(texts(), QStringList {"Service configuration not available. Please try again."});
    EXPECT_FALSE(screen->connectBusy());
    EXPECT_FALSE(screen->connectAttempt());
    EXPECT_EQ(fakes.tunnel->starts(), 0);
}

// The session's lines stay readable after the disconnect; the next start
// begins a new log.
TEST_F(DashboardScreenTest, AStopKeepsTheLogAndTheNextStartClearsIt)
{
    fakes.tunnel->status_ = "STARTED";
    fakes.tunnel->lines.append(QStringList {QStringLiteral("[I] session line")});
    make();
    press();
    EXPECT_EQ(fakes.tunnel->stops(), 1);
    EXPECT_EQ(fakes.tunnel->clears, 0);
    EXPECT_EQ(fakes.tunnel->lines.lines(), QStringList {QStringLiteral("[I] session line")});

    press();
    EXPECT_EQ(fakes.tunnel->starts(), 1);
    EXPECT_EQ(fakes.tunnel->clears, 1);
    EXPECT_TRUE(fakes.tunnel->lines.lines().isEmpty());
}

// A configuration whose "Proxy" names a zone it has no outbound for (all
// its servers under maintenance) never reaches the core: the start, the
// retry and a zone pick's restart all stop at the configuration message.
TEST_F(DashboardScreenTest, AConfigurationNamingAMissingOutboundIsRefusedBeforeTheStart)
{
    const auto buildFor = [](const std::optional<QString>& zone) {
        const std::string json = R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","Japan"],)"
                                 R"("default":")"
            + zone.value_or(QStringLiteral("auto")).toStdString()
            + R"("},{"type":"urltest","tag":"auto","outbounds":["jp-1"]},)"
              R"({"type":"urltest","tag":"Japan","outbounds":["jp-1"]},{"type":"direct","tag":"jp-1"}]})";
        return QString::fromLatin1(QByteArray::fromStdString(json).toBase64());
    };
    const QString refused = QStringLiteral("Service configuration not available. Please try again.");

    // The connect button.
    fakes.environment->buildsAs = buildFor;
    fakes.settings->zone = QStringLiteral("Canada");
    make();
    press();
    EXPECT_EQ(fakes.tunnel->starts(), 0);
    EXPECT_EQ(texts(), QStringList {refused});
    EXPECT_FALSE(screen->connectBusy());
    EXPECT_FALSE(screen->connectAttempt());
    EXPECT_FALSE(screen->isCheckPending());

    // A zone the configuration has starts as before.
    fakes.settings->zone = QStringLiteral("Japan");
    press();
    EXPECT_EQ(fakes.tunnel->starts(), 1);

    // A restart for a zone without an outbound keeps the running tunnel.
    auto rebuilding = screen->rebuildAndRestart({QStringLiteral("Canada"), false, false, true});
    ASSERT_TRUE(testing_support::runTask(std::move(rebuilding)));
    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    EXPECT_EQ(texts(), (QStringList {refused, refused}));
}

TEST_F(DashboardScreenTest, AnEmptyFetchFallsBackToTheLastConfiguration)
{
    make();
    press();
    fakes.tunnel->set("STOPPED");
    fakes.api->config = QString();
    press();
    EXPECT_EQ(*fakes.tunnel->toggles.back(), "built(CONFIG,smart,-)");
}

TEST_F(DashboardScreenTest, AStartThatDoesNotHoldIsRetriedOnceWithoutTheCacheFile)
{
    fakes.tunnel->startHolds = false;
    make();
    press();
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(*fakes.tunnel->toggles[1], "built(nocache:FRESH,smart,-)");
    EXPECT_EQ(fakes.api->unsavedFetches, 1);
    EXPECT_TRUE(screen->isRetryCheckPending());

    fakes.clock->advance(5s);
    EXPECT_EQ(texts(), QStringList {"Connection failed"});
    EXPECT_FALSE(screen->connectAttempt());
    fakes.clock->advance(30s);
    // No third start, no second message.
    EXPECT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(texts().size(), 1);
    EXPECT_TRUE(fakes.api->saved.empty());
}

TEST_F(DashboardScreenTest, ARetryThatHoldsSavesItsConfiguration)
{
    fakes.tunnel->startHolds = false;
    make();
    press();
    fakes.tunnel->startHolds = true;
    fakes.clock->advance(5s);
    fakes.clock->advance(5s);
    EXPECT_EQ(fakes.api->saved, std::vector<QString> {"FRESH"});
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(DashboardScreenTest, TheCheckAfterAStartActsOnlyOnStartedOrStopped)
{
    struct Case {
        QString statusAt5s;
        bool cachedExpired;
        std::vector<QString> saved;
        int starts;
        QStringList locations;
    };
    const Case cases[] = {
        {"STARTED", false, {"CONFIG"}, 1, {}},
        {"STARTING", false, {}, 1, {}},
        {"STOPPING", false, {}, 1, {}},
        {"STOPPED", true, {}, 1, {"/shop"}},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.api->cachedExpired = c.cachedExpired;
        make();
        press();
        fakes.tunnel->set(c.statusAt5s);
        fakes.clock->advance(5s);
        fakes.clock->advance(10s);
        EXPECT_EQ(fakes.api->saved, c.saved) << c.statusAt5s.toStdString();
        EXPECT_EQ(fakes.tunnel->starts(), c.starts) << c.statusAt5s.toStdString();
        EXPECT_EQ(fakes.environment->locations, c.locations) << c.statusAt5s.toStdString();
    }
}

TEST_F(DashboardScreenTest, AFlowThatFindsTheTunnelStartedMeanwhileDoesNotStopIt)
{
    make();
    fakes.environment->connectivityGate = quorval::Deferred<bool>();
    auto first = screen->onConnectPressed();
    // Another flow started the tunnel while the first one waited.
    fakes.tunnel->set("STARTED");
    fakes.environment->connectivityGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(first)));
    EXPECT_TRUE(fakes.tunnel->toggles.empty());
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    EXPECT_FALSE(screen->connectBusy());
    EXPECT_FALSE(screen->connectAttempt());
}

// The user presses connect while the retry's membership answer is on its
// way, and that start holds: the retry leaves the tunnel up.
TEST_F(DashboardScreenTest, ARetryAfterAPressThatStartedTheTunnelLeavesItUp)
{
    fakes.tunnel->startHolds = false;
    make();
    press();
    fakes.api->refreshGate = quorval::Deferred<bool>();
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.api->refreshes, 1);

    fakes.tunnel->startHolds = true;
    press();
    ASSERT_EQ(fakes.tunnel->status(), "STARTED");
    fakes.api->refreshGate->resolve(true);
    dashboard_testing::settleEvents();

    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    EXPECT_FALSE(screen->isRetryCheckPending());
    fakes.clock->advance(5s);
    fakes.clock->advance(10s);
    EXPECT_TRUE(texts().isEmpty());
    // The press's own check found its start held.
    EXPECT_EQ(fakes.api->saved, std::vector<QString> {"CONFIG"});
    EXPECT_FALSE(screen->connectAttempt());
}

// A second press during the first one's gates finds the tunnel coming up
// from the first start, which then does not hold: the first start's check
// still retries.
TEST_F(DashboardScreenTest, ASecondPressThatFindsTheTunnelComingUpLeavesTheFirstStartItsRetry)
{
    fakes.tunnel->startHolds = false;
    make();
    const quorval::Deferred<bool> connectivity;
    fakes.environment->connectivityGate = connectivity;
    auto second = screen->onConnectPressed();
    fakes.environment->connectivityGate.reset();
    press();
    ASSERT_EQ(fakes.tunnel->starts(), 1);
    fakes.tunnel->set("STARTING", true);

    connectivity.resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(second)));
    EXPECT_EQ(fakes.tunnel->starts(), 1);
    EXPECT_FALSE(screen->connectBusy());

    // The host gives the first start up.
    fakes.tunnel->set("STOPPED");
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(*fakes.tunnel->toggles[1], "built(nocache:FRESH,smart,-)");
}

// ---- rebuild, zone and route mode ----

TEST_F(DashboardScreenTest, AZonePickRestartsOnlyARunningTunnelOfASignedInUser)
{
    struct Case {
        const char* name;
        bool loggedIn;
        QString status;
        int stops;
        int starts;
        size_t zoneWrites;
    };
    const Case cases[] = {
        {"started", true, "STARTED", 1, 1, 1},
        {"stopped", true, "STOPPED", 0, 0, 1},
        {"signedOut", false, "STARTED", 0, 0, 0},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.api->loggedIn = c.loggedIn;
        fakes.tunnel->status_ = c.status;
        make();
        auto rebuilding = screen->rebuildAndRestart({QStringLiteral("JP"), false, false, true});
        fakes.clock->advance(1s);
        ASSERT_TRUE(testing_support::runTask(std::move(rebuilding))) << c.name;
        EXPECT_EQ(fakes.tunnel->stops(), c.stops) << c.name;
        EXPECT_EQ(fakes.tunnel->starts(), c.starts) << c.name;
        EXPECT_EQ(fakes.settings->zoneWrites.size(), c.zoneWrites) << c.name;
        if (c.starts) {
            EXPECT_EQ(*fakes.tunnel->toggles.back(), "built(CONFIG,smart,JP)") << c.name;
        }
    }
}

TEST_F(DashboardScreenTest, ARestartWaitsForStoppedAndSaysSoWhenItNeverComes)
{
    struct Case {
        std::chrono::milliseconds stoppedAfter;
        int starts;
        QStringList messages;
    };
    const Case cases[] = {
        {600ms, 1, {}},
        {3900ms, 1, {}},
        // Never within the 20 waits of 200 ms.
        {10s, 0, {"Connection failed"}},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.tunnel->status_ = "STARTED";
        fakes.tunnel->stopTakesEffect = false;
        make();
        auto rebuilding = screen->rebuildAndRestart({QStringLiteral("US"), false, false, true});
        fakes.tunnel->status_ = "STOPPING";
        auto stopper = fakes.clock->callAfter(c.stoppedAfter, [this] { fakes.tunnel->status_ = "STOPPED"; });
        fakes.clock->advance(4100ms);
        ASSERT_TRUE(testing_support::runTask(std::move(rebuilding)));
        EXPECT_EQ(fakes.tunnel->starts(), c.starts) << c.stoppedAfter.count();
        EXPECT_EQ(texts(), c.messages) << c.stoppedAfter.count();
    }
}

TEST_F(DashboardScreenTest, TheRouteModeChangesLiveOrByARestart)
{
    struct Case {
        const char* name;
        bool from;
        bool to;
        QString status;
        std::optional<bool> liveAnswer;
        int routeWrites;
        size_t switches;
        int fetchNows;
        int restarts;
    };
    const Case cases[] = {
        {"same", false, false, "STARTED", true, 0, 0, 0, 0},
        {"stopped", false, true, "STOPPED", true, 1, 0, 1, 0},
        {"liveSwitch", false, true, "STARTED", true, 1, 1, 1, 0},
        // The host does not switch live: the rebuild restarts.
        {"notLive", true, false, "STARTED", false, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.settings->global = c.from;
        fakes.tunnel->status_ = c.status;
        fakes.tunnel->switchAnswer = c.liveAnswer;
        make();
        bool sawBusy = false;
        QObject::connect(screen.get(), &DashboardScreen::changed, [&] { sawBusy |= screen->routeModeBusy(); });
        ASSERT_TRUE(testing_support::runTask(screen->changeRouteMode(c.to))) << c.name;
        // Busy while it ran, which disables the control.
        EXPECT_EQ(sawBusy, c.routeWrites > 0) << c.name;
        EXPECT_FALSE(screen->routeModeBusy()) << c.name;
        EXPECT_EQ(fakes.settings->routeWrites, c.routeWrites) << c.name;
        EXPECT_EQ(fakes.tunnel->switches.size(), c.switches) << c.name;
        EXPECT_EQ(fakes.api->fetchNows, c.fetchNows) << c.name;
        EXPECT_EQ(fakes.tunnel->starts(), c.restarts) << c.name;
        if (c.restarts) {
            EXPECT_EQ(*fakes.tunnel->toggles.back(), QStringLiteral("built(NOW,%1,-)").arg(c.to ? "global" : "smart"))
                << c.name;
        }
    }
}

// ---- expiry guard ----

TEST_F(DashboardScreenTest, AnExpiryWhileConnectedStopsTheTunnelAndWarnsOncePerPeriod)
{
    fakes.tunnel->status_ = "STARTED";
    fakes.api->expiresAt = kFuture;
    make();
    EXPECT_EQ(fakes.tunnel->stops(), 0);

    fakes.api->expiresAt = kPast;
    Q_EMIT fakes.api->changed();
    ASSERT_TRUE(testing_support::waitUntil([&] { return fakes.tunnel->stops() == 1; }));
    ASSERT_EQ(fakes.environment->messages.size(), 1u);
    const auto& warning = fakes.environment->messages[0];
    EXPECT_EQ(warning.kind, DashboardMessageKind::warning);
    EXPECT_EQ(warning.text, "Your membership has expired, so the connection was closed. Please renew to reconnect.");
    EXPECT_EQ(warning.duration, 3000ms);
    EXPECT_FALSE(warning.withContext);
    EXPECT_EQ(fakes.api->refreshes, 1);

    // Connected again in the same expired period: stopped, no second warning.
    fakes.tunnel->set("STARTED");
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.tunnel->stops(), 2);
    EXPECT_EQ(fakes.environment->messages.size(), 1u);

    // Valid again, then expired again: a new warning.
    fakes.api->expiresAt = kFuture;
    fakes.clock->advance(60s);
    EXPECT_FALSE(screen->expiryWarningShown());
    fakes.tunnel->set("STARTED");
    fakes.api->expiresAt = kPast;
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.environment->messages.size(), 2u);
}

TEST_F(DashboardScreenTest, AnExpiryDisconnectThatDoesNotTakeIsTriedAgainAtTheNextCheck)
{
    fakes.tunnel->status_ = "STARTED";
    fakes.tunnel->stopTakesEffect = false;
    fakes.api->expiresAt = kPast;
    make();
    fakes.clock->advance(2s);
    EXPECT_TRUE(fakes.environment->lines.contains(QStringLiteral(
        "[Dashboard] expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check")));
    EXPECT_TRUE(fakes.environment->messages.empty());
    fakes.tunnel->stopTakesEffect = true;
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.tunnel->status(), "STOPPED");
    EXPECT_EQ(fakes.environment->messages.size(), 1u);
}

TEST_F(DashboardScreenTest, TheExpiryIsTheFirstNonBlankTextAndReadsZonelessTimesAsUtc)
{
    fakes.api->expiresAt = QStringLiteral("  ");
    fakes.settings->expiredAt = QStringLiteral("2027-01-15T07:59:59");
    make();
    EXPECT_EQ(screen->membershipExpiry(), "2027-01-15T07:59:59");
    EXPECT_TRUE(screen->expiryHasPassed(screen->membershipExpiry()));
    EXPECT_FALSE(screen->expiryHasPassed(QStringLiteral("2027-01-15T08:00:01")));
    EXPECT_FALSE(screen->expiryHasPassed(QStringLiteral("not a date")));
    EXPECT_FALSE(screen->expiryHasPassed(std::nullopt));
    EXPECT_TRUE(screen->expiryHasPassed(QStringLiteral("2027-01-15T09:00:00+02:00")));
}

// ---- status watch ----

TEST_F(DashboardScreenTest, TheWatchIsNeededInTransitionalStatesOnly)
{
    struct Case {
        QString status;
        bool loading;
        bool needed;
    };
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
        EXPECT_EQ(screen->needsStatusWatch(), c.needed) << c.status.toStdString() << c.loading;
        EXPECT_EQ(screen->watchActive(), c.needed) << c.status.toStdString() << c.loading;
    }
}

TEST_F(DashboardScreenTest, ThePressStartsTheWatchWhileTheTunnelIsStillStopped)
{
    make();
    fakes.api->configGate = quorval::Deferred<bool>();
    auto flow = screen->onConnectPressed();
    EXPECT_TRUE(screen->connectBusy());
    EXPECT_EQ(fakes.tunnel->status(), "STOPPED");
    EXPECT_TRUE(screen->watchActive());
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.environment->notices.size(), 1u);
    fakes.api->configGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(flow)));
    // Started: the period is over and the notice closes by itself.
    EXPECT_FALSE(fakes.environment->notices[0]->open);
    EXPECT_FALSE(screen->watchActive());
}

TEST_F(DashboardScreenTest, TheNoticeOpensAfterFiveSecondsAndClosesOnStarted)
{
    make();
    fakes.tunnel->startHolds = false;
    fakes.tunnel->set("STARTING", true);
    EXPECT_TRUE(screen->watchActive());
    fakes.clock->advance(4999ms);
    EXPECT_TRUE(fakes.environment->notices.empty());
    fakes.clock->advance(1ms);
    ASSERT_EQ(fakes.environment->notices.size(), 1u);
    EXPECT_TRUE(DashboardScreen::isNoticeOpen());

    fakes.tunnel->set("STARTED");
    EXPECT_FALSE(fakes.environment->notices[0]->open);
    ASSERT_TRUE(testing_support::waitUntil([] { return !DashboardScreen::isNoticeOpen(); }));
    EXPECT_FALSE(screen->noticeShown());
}

TEST_F(DashboardScreenTest, TheNoticeWaitsForTheForegroundAndOpensOncePerPeriod)
{
    make();
    fakes.environment->resumed = false;
    fakes.tunnel->set("STOPPED", true);
    fakes.clock->advance(5s);
    fakes.clock->advance(3s);
    EXPECT_TRUE(fakes.environment->notices.empty());
    EXPECT_TRUE(screen->isStatusWatchPending());
    fakes.environment->resumed = true;
    fakes.clock->advance(1s);
    ASSERT_EQ(fakes.environment->notices.size(), 1u);

    // The user closes it; the period goes on: no second notice.
    fakes.environment->notices[0]->close();
    fakes.tunnel->set("STARTING", true);
    fakes.clock->advance(20s);
    EXPECT_EQ(fakes.environment->notices.size(), 1u);
}

TEST_F(DashboardScreenTest, StoppingNeverOpensANotice)
{
    make();
    fakes.tunnel->set("STOPPING", true);
    fakes.clock->advance(30s);
    EXPECT_TRUE(fakes.environment->notices.empty());
    EXPECT_FALSE(screen->watchActive());
}

// ---- what the view shows ----

TEST_F(DashboardScreenTest, TheStatusCardAndTheButtonFollowStatusLoadingAndBusy)
{
    struct Case {
        QString status;
        bool loading;
        QString headline;
        QString line;
        QString label;
        bool enabled;
    };
    const Case cases[] = {
        {"STOPPED", false, "Disconnected", "Connect", "Disconnected", true},
        {"INVALID", true, "Connecting...", "Connecting...", "Connecting...", false},
        {"STARTING", false, "Connecting...", "Connecting...", "Connecting...", false},
        {"STARTED", false, "Connected", "Disconnect", "Connected", true},
        {"STARTED", true, "Disconnecting...", "Disconnecting...", "Disconnecting...", false},
        {"STOPPING", false, "Disconnecting...", "Disconnecting...", "Disconnecting...", false},
    };
    make();
    for (const Case& c : cases) {
        fakes.tunnel->set(c.status, c.loading);
        // STARTING and STOPPING are loading states of the provider.
        if (c.status == "STARTING" || c.status == "STOPPING")
            fakes.tunnel->loading = true;
        EXPECT_EQ(screen->headline(), c.headline) << c.status.toStdString();
        EXPECT_EQ(screen->statusLine(), c.line) << c.status.toStdString();
        EXPECT_EQ(screen->buttonLabel(), c.label) << c.status.toStdString();
        EXPECT_EQ(screen->buttonEnabled(), c.enabled) << c.status.toStdString();
    }
}

TEST_F(DashboardScreenTest, WhileTheFlowRunsOnAStoppedTunnelTheButtonSaysConnecting)
{
    make();
    fakes.api->configGate = quorval::Deferred<bool>();
    auto flow = screen->onConnectPressed();
    ASSERT_TRUE(screen->connectBusy());
    EXPECT_EQ(screen->headline(), "Connecting...");
    EXPECT_EQ(screen->buttonLabel(), "Connecting...");
    EXPECT_EQ(screen->buttonSubtitle(), "Connecting...");
    EXPECT_EQ(screen->statusLine(), "Connect");
    EXPECT_FALSE(screen->buttonEnabled());
    fakes.api->configGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(flow)));
}

TEST_F(DashboardScreenTest, LogLinesAreColouredByTheFirstTagTested)
{
    struct Case {
        const char* line;
        const char* kind;
    };
    const Case cases[] = {
        {"[W] and [E] both", "error"},
        {"mid line [W] tag", "warning"},
        {"[D] debug", "debug"},
        {"x [V] verbose", "debug"},
        {"plain line", "plain"},
        {"[e] lower case", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardScreen::logLineKind(c.line), c.kind) << c.line;
}

TEST_F(DashboardScreenTest, TheLayoutBreakpoints)
{
    EXPECT_FALSE(DashboardScreen::showsDashboardTitle(819));
    EXPECT_TRUE(DashboardScreen::showsDashboardTitle(820));
    EXPECT_FALSE(DashboardScreen::stageSideBySide(569));
    EXPECT_TRUE(DashboardScreen::stageSideBySide(570));
    EXPECT_TRUE(DashboardScreen::stageSideBySide(std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(400), 210);
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(600), 240);
    EXPECT_DOUBLE_EQ(DashboardScreen::controlHeight(1000), 290);
}

TEST_F(DashboardScreenTest, MissingProvidersGiveEmptyParts)
{
    fakes.withTunnel = false;
    fakes.withApi = false;
    fakes.withSettings = false;
    make();
    EXPECT_FALSE(screen->hasTunnel());
    EXPECT_FALSE(screen->showGuestCard());
    EXPECT_FALSE(screen->showServiceLogs());
    EXPECT_FALSE(screen->routeModeGlobal());
    EXPECT_FALSE(screen->buttonEnabled());
    EXPECT_EQ(screen->headline(), QString());
    press();
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(DashboardScreenTest, CopyLogsPutsTheExportOnTheClipboard)
{
    fakes.tunnel->lines.append({"one", "two"});
    make();
    screen->copyLogs();
    EXPECT_EQ(fakes.environment->clipboard, "one\ntwo");
    EXPECT_EQ(texts(), QStringList {"Logs copied to clipboard"});
}

TEST_F(DashboardScreenTest, TheLogSectionTogglesBetweenOpenAndClosed)
{
    make();
    EXPECT_EQ(screen->expandedSection(), QString());
    screen->toggleLogs();
    EXPECT_EQ(screen->expandedSection(), "logs");
    screen->toggleLogs();
    EXPECT_EQ(screen->expandedSection(), QString());
}

} // namespace
