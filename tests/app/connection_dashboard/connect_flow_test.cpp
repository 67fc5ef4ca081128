// The connect flow: the gates, the start and its checks with the one
// retry, the rebuild after a zone pick and the route mode.

#include "api/failure_texts.h"
#include "dashboard_screen_fixture.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/freed_memory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using dashboard_testing::FakeDashboard;
using dashboard_testing::kFuture;
using dashboard_testing::kPast;
using quorval::DashboardConnectFlow;

namespace {

class ConnectFlowTest : public dashboard_testing::DashboardScreenFixture { };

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

class DashboardGateTest : public ConnectFlowTest, public ::testing::WithParamInterface<GateCase> { };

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
    EXPECT_FALSE(flow().connectBusy());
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

TEST_F(ConnectFlowTest, ASignedOutUserKeptFromTheBackendByTheClockIsToldToSetIt)
{
    // Sign-in cannot help while every handshake fails on the computer's
    // date; a user who is signed in still connects with what is stored.
    for (const bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "signed in" : "signed out");
        fakes = FakeDashboard {};
        fakes.api->loggedIn = loggedIn;
        fakes.api->clockBlocked = true;
        fakes.api->expiresAt = kFuture;
        make();
        press();
        if (loggedIn) {
            EXPECT_EQ(fakes.tunnel->starts(), 1);
            EXPECT_TRUE(texts().isEmpty());
        } else {
            EXPECT_EQ(fakes.tunnel->starts(), 0);
            EXPECT_EQ(texts(),
                QStringList {"Your computer's date and time are wrong, so a secure connection cannot be made. Please "
                             "set the correct date and time."});
            EXPECT_TRUE(fakes.environment->locations.isEmpty());
        }
    }
}

TEST_F(ConnectFlowTest, AnExpiredMembershipIsRefreshedBeforeTheStart)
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

TEST_F(ConnectFlowTest, AStartBuildsTheFetchedConfigurationWithZoneAndRouteMode)
{
    fakes.settings->zone = QStringLiteral("DE");
    fakes.settings->global = true;
    make();
    press();
    ASSERT_EQ(fakes.tunnel->toggles.size(), 1u);
    EXPECT_EQ(*fakes.tunnel->toggles[0], "built(CONFIG,global,DE)");
    // The fetched text, not the built one, is kept.
    EXPECT_EQ(flow().currentConfig(), "CONFIG");
    EXPECT_TRUE(flow().connectAttempt());
    EXPECT_FALSE(flow().connectBusy());
    EXPECT_TRUE(flow().isCheckPending());
}

// No configuration because the backend gave no answer is told as the
// backend's silence, or as the computer's date when that kept every handshake
// from succeeding; one the backend did not hand out as the configuration.
TEST_F(ConnectFlowTest, NoConfigurationAnywhereShowsItsCauseAndClearsBothFlags)
{
    struct Case {
        const char* name;
        bool inTransport;
        bool clockBlocked;
        QString message;
    };
    const auto en = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("en")));
    const Case cases[] = {
        {"refused", false, false, QStringLiteral("Service configuration not available. Please try again.")},
        {"no answer", true, false, quorval::discoveryFailureMessages(*en).serverUnreachable},
        {"clock wrong", true, true, en->computerDateTimeWrong()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes = FakeDashboard {};
        fakes.api->config.reset();
        fakes.api->configFailedInTransport = c.inTransport;
        fakes.api->clockBlocked = c.clockBlocked;
        make();
        press();
        EXPECT_EQ(texts(), QStringList {c.message});
        EXPECT_FALSE(flow().connectBusy());
        EXPECT_FALSE(flow().connectAttempt());
        EXPECT_EQ(fakes.tunnel->starts(), 0);
        screen.reset();
    }
}

// The session's lines stay readable after the disconnect; the next start
// begins a new log.
TEST_F(ConnectFlowTest, AStopKeepsTheLogAndTheNextStartClearsIt)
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
TEST_F(ConnectFlowTest, AConfigurationNamingAMissingOutboundIsRefusedBeforeTheStart)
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
    EXPECT_FALSE(flow().connectBusy());
    EXPECT_FALSE(flow().connectAttempt());
    EXPECT_FALSE(flow().isCheckPending());

    // A zone the configuration has starts as before.
    fakes.settings->zone = QStringLiteral("Japan");
    press();
    EXPECT_EQ(fakes.tunnel->starts(), 1);

    // A restart for a zone without an outbound keeps the running tunnel.
    auto rebuilding = flow().rebuildAndRestart({QStringLiteral("Canada"), false, false, true});
    ASSERT_TRUE(testing_support::runTask(std::move(rebuilding)));
    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    EXPECT_EQ(texts(), (QStringList {refused, refused}));
}

TEST_F(ConnectFlowTest, AnEmptyFetchFallsBackToTheLastConfiguration)
{
    make();
    press();
    fakes.tunnel->set("STOPPED");
    fakes.api->config = QString();
    press();
    EXPECT_EQ(*fakes.tunnel->toggles.back(), "built(CONFIG,smart,-)");
}

TEST_F(ConnectFlowTest, AStartThatDoesNotHoldIsRetriedOnceWithoutTheCacheFile)
{
    fakes.tunnel->startHolds = false;
    make();
    press();
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(*fakes.tunnel->toggles[1], "built(nocache:FRESH,smart,-)");
    EXPECT_EQ(fakes.api->unsavedFetches, 1);
    EXPECT_TRUE(flow().isRetryCheckPending());

    fakes.clock->advance(5s);
    EXPECT_EQ(texts(), QStringList {"Connection failed"});
    EXPECT_FALSE(flow().connectAttempt());
    fakes.clock->advance(30s);
    // No third start, no second message.
    EXPECT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(texts().size(), 1);
    EXPECT_TRUE(fakes.api->saved.empty());
}

// The check after a start that stopped refreshes the membership first:
// only an answer that says expired sends the member to the shop.
TEST_F(ConnectFlowTest, TheCheckTellsAnExpiryOnlyWhenTheBackendSaidSo)
{
    struct Case {
        const char* name;
        bool refreshFails; // no answer from the backend
        bool cachedExpired;
        bool signedOutMeanwhile;
        QStringList messages;
        QStringList locations;
        // The retry's start, none for no retry.
        const char* retry;
    };
    const Case cases[] = {
        {"expired", false, true, false, {"Your membership has expired. Please renew to continue."}, {"/shop"}, nullptr},
        {"current", false, false, false, {}, {}, "built(nocache:FRESH,smart,-)"},
        // The stored configuration: the backend is not answering.
        {"noAnswer", true, true, false, {}, {}, "built(nocache:CONFIG,smart,-)"},
        {"noAnswerSignedOut", true, true, true, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.api->expiresAt = kFuture;
        fakes.tunnel->startHolds = false;
        make();
        press();
        fakes.api->refreshFails = c.refreshFails;
        fakes.api->cachedExpired = c.cachedExpired;
        fakes.api->loggedIn = !c.signedOutMeanwhile;
        fakes.clock->advance(5s);
        EXPECT_EQ(texts(), c.messages) << c.name;
        EXPECT_EQ(fakes.environment->locations, c.locations) << c.name;
        EXPECT_EQ(fakes.api->unsavedFetches, c.refreshFails ? 0 : int(c.retry != nullptr)) << c.name;
        ASSERT_EQ(fakes.tunnel->starts(), c.retry ? 2 : 1) << c.name;
        if (c.retry) {
            EXPECT_EQ(*fakes.tunnel->toggles.back(), c.retry) << c.name;
            EXPECT_TRUE(flow().isRetryCheckPending()) << c.name;
        } else {
            EXPECT_FALSE(flow().connectAttempt()) << c.name;
        }
    }
}

TEST_F(ConnectFlowTest, ARetryThatHoldsSavesItsConfiguration)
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

TEST_F(ConnectFlowTest, TheCheckAfterAStartActsOnlyOnStartedOrStopped)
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

TEST_F(ConnectFlowTest, AFlowThatFindsTheTunnelStartedMeanwhileDoesNotStopIt)
{
    make();
    fakes.environment->connectivityGate = quorval::Deferred<bool>();
    auto first = flow().onConnectPressed();
    // Another flow started the tunnel while the first one waited.
    fakes.tunnel->set("STARTED");
    fakes.environment->connectivityGate->resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(first)));
    EXPECT_TRUE(fakes.tunnel->toggles.empty());
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    EXPECT_FALSE(flow().connectBusy());
    EXPECT_FALSE(flow().connectAttempt());
}

// The user presses connect while the retry's membership answer is on its
// way, and that start holds: the retry leaves the tunnel up.
TEST_F(ConnectFlowTest, ARetryAfterAPressThatStartedTheTunnelLeavesItUp)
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
    EXPECT_FALSE(flow().isRetryCheckPending());
    fakes.clock->advance(5s);
    fakes.clock->advance(10s);
    EXPECT_TRUE(texts().isEmpty());
    // The press's own check found its start held.
    EXPECT_EQ(fakes.api->saved, std::vector<QString> {"CONFIG"});
    EXPECT_FALSE(flow().connectAttempt());
}

// A second press during the first one's gates finds the tunnel coming up
// from the first start, which then does not hold: the first start's check
// still retries.
TEST_F(ConnectFlowTest, ASecondPressThatFindsTheTunnelComingUpLeavesTheFirstStartItsRetry)
{
    fakes.tunnel->startHolds = false;
    make();
    const quorval::Deferred<bool> connectivity;
    fakes.environment->connectivityGate = connectivity;
    auto second = flow().onConnectPressed();
    fakes.environment->connectivityGate.reset();
    press();
    ASSERT_EQ(fakes.tunnel->starts(), 1);
    fakes.tunnel->set("STARTING", true);

    connectivity.resolve(true);
    ASSERT_TRUE(testing_support::runTask(std::move(second)));
    EXPECT_EQ(fakes.tunnel->starts(), 1);
    EXPECT_FALSE(flow().connectBusy());

    // The host gives the first start up.
    fakes.tunnel->set("STOPPED");
    fakes.clock->advance(5s);
    ASSERT_EQ(fakes.tunnel->starts(), 2);
    EXPECT_EQ(*fakes.tunnel->toggles[1], "built(nocache:FRESH,smart,-)");
}

// The language changes while a flow waits: the old message set is let go
// by its scope, and the flow's message after the wait is in the new one.
// Run under AddressSanitizer too (freed memory is also scribbled here).
TEST_F(ConnectFlowTest, ALanguageChangedDuringAWaitLeavesTheFlowsTextsAlive)
{
    enum class Held { config, checkRefresh };
    struct Case {
        const char* name;
        Held held;
    };
    const auto german = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("de")));
    for (const Case c : {Case {"connect", Held::config}, Case {"checkAfterStart", Held::checkRefresh}}) {
        testing_support::FreedMemoryScribbled scribbled;
        fakes = FakeDashboard {};
        fakes.api->expiresAt = kFuture;
        fakes.api->cachedExpired = true;
        fakes.tunnel->startHolds = false;
        quorval::LocalizationScope scope;
        scope.setLocaleName(QStringLiteral("fr"));
        view.setParentItem(&scope);
        make();
        std::optional<QCoro::Task<>> pressing;
        if (c.held == Held::config) {
            fakes.api->config.reset();
            fakes.api->configGate = quorval::Deferred<bool>();
            pressing = flow().onConnectPressed();
        } else {
            press();
            fakes.api->refreshGate = quorval::Deferred<bool>();
            fakes.clock->advance(5s);
            ASSERT_EQ(fakes.api->refreshes, 1) << c.name;
        }
        scope.setLocaleName(QStringLiteral("de"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.held == Held::config)
            fakes.api->configGate->resolve(true);
        else
            fakes.api->refreshGate->resolve(true);
        dashboard_testing::settleEvents();
        if (pressing) {
            ASSERT_TRUE(testing_support::runTask(std::move(*pressing))) << c.name;
        }
        EXPECT_EQ(texts(),
            QStringList {c.held == Held::config ? german->serviceConfigurationNotAvailable()
                                                : german->membershipExpiredRenewToContinue()})
            << c.name;
        screen.reset();
        view.setParentItem(nullptr);
    }
}

// ---- rebuild, zone and route mode ----

TEST_F(ConnectFlowTest, AZonePickRestartsOnlyARunningTunnelOfASignedInUser)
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
        auto rebuilding = flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true});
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

TEST_F(ConnectFlowTest, ARestartWaitsForStoppedAndSaysSoWhenItNeverComes)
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
        auto rebuilding = flow().rebuildAndRestart({QStringLiteral("US"), false, false, true});
        fakes.tunnel->status_ = "STOPPING";
        auto stopper = fakes.clock->callAfter(c.stoppedAfter, [this] { fakes.tunnel->status_ = "STOPPED"; });
        fakes.clock->advance(4100ms);
        ASSERT_TRUE(testing_support::runTask(std::move(rebuilding)));
        EXPECT_EQ(fakes.tunnel->starts(), c.starts) << c.stoppedAfter.count();
        EXPECT_EQ(texts(), c.messages) << c.stoppedAfter.count();
    }
}

// A pick or a mode change that overtakes another flow: the last one the
// user asked for is the one the tunnel runs with, once it has settled.
TEST_F(ConnectFlowTest, TheLastPickOrModeWinsOverAFlowStillMovingTheTunnel)
{
    enum class Before { restartToDE, userStop, connect };
    enum class Then { pickJP, globalMode };
    struct Case {
        const char* name;
        Before before;
        Then then;
        // Where the tunnel lands once the first flow's move is over.
        QString landsOn;
        // Each toggle: a start's configuration, or "stop".
        QStringList toggles;
    };
    const Case cases[] = {
        // A's stop is still on its way when B comes: B's zone is started.
        {"pickDuringARestart", Before::restartToDE, Then::pickJP, "STOPPED", {"stop", "built(CONFIG,smart,JP)"}},
        {"modeDuringARestart", Before::restartToDE, Then::globalMode, "STOPPED", {"stop", "built(NOW,global,DE)"}},
        // The user's own disconnect is not undone by a pick.
        {"pickDuringAStop", Before::userStop, Then::pickJP, "STOPPED", {"stop"}},
        // A connect still coming up is restarted with the newer choice.
        {"pickDuringAConnect", Before::connect, Then::pickJP, "STARTED",
            {"built(CONFIG,smart,-)", "stop", "built(CONFIG,smart,JP)"}},
        {"modeDuringAConnect", Before::connect, Then::globalMode, "STARTED",
            {"built(CONFIG,smart,-)", "stop", "built(NOW,global,-)"}},
    };
    for (const Case& c : cases) {
        fakes = FakeDashboard {};
        fakes.api->expiresAt = kFuture;
        fakes.tunnel->status_ = c.before == Before::connect ? "STOPPED" : "STARTED";
        // The tunnel moves only when the test says so.
        fakes.tunnel->stopTakesEffect = false;
        fakes.tunnel->startHolds = false;
        make();
        std::optional<QCoro::Task<>> first;
        if (c.before == Before::restartToDE)
            first = flow().rebuildAndRestart({QStringLiteral("DE"), false, false, true});
        else
            press();
        fakes.tunnel->status_ = c.before == Before::connect ? "STARTING" : "STOPPING";

        auto second = c.then == Then::pickJP ? flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true})
                                             : flow().changeRouteMode(true);
        fakes.clock->advance(600ms);
        // A restart's own stop takes effect from here on.
        fakes.tunnel->stopTakesEffect = true;
        // The host tells where the tunnel landed.
        fakes.tunnel->set(c.landsOn);
        fakes.clock->advance(4100ms);
        ASSERT_TRUE(testing_support::runTask(std::move(second))) << c.name;
        if (first) {
            ASSERT_TRUE(testing_support::runTask(std::move(*first))) << c.name;
        }
        QStringList toggles;
        for (const auto& toggle : fakes.tunnel->toggles)
            toggles << toggle.value_or(QStringLiteral("stop"));
        EXPECT_EQ(toggles, c.toggles) << c.name;
        EXPECT_EQ(fakes.settings->zone,
            c.then == Then::pickJP                ? std::optional<QString>("JP")
                : c.before == Before::restartToDE ? std::optional<QString>("DE")
                                                  : std::nullopt)
            << c.name;
        EXPECT_EQ(texts(), QStringList()) << c.name;
    }
}

// ---- the user's last word ----

// The user's later word wins over an earlier one still under way: a
// Disconnect ends the Connect's check and retry, and a pick or a mode made
// while the tunnel moves is applied once, when it has settled, with the
// tunnel left up when the change cannot be built.
TEST_F(ConnectFlowTest, TheTunnelFollowsTheUsersLastWord)
{
    struct Case {
        const char* name;
        std::function<void(ConnectFlowTest&, std::vector<QCoro::Task<>>&)> script;
        // Each toggle: a start's configuration, or "stop".
        QStringList toggles;
        QString status;
        QStringList messages;
        std::optional<QString> zone;
    };
    const QString unavailable = QStringLiteral("Service configuration not available. Please try again.");
    const Case cases[] = {
        {"disconnectAt1s",
            [](ConnectFlowTest& t, auto&) {
                t.press();
                t.fakes.clock->advance(1s);
                t.press();
            },
            {"built(CONFIG,smart,-)", "stop"}, "STOPPED", {}, std::nullopt},
        // The host's stop lands just before the Connect's check is due.
        {"disconnectAt3s",
            [](ConnectFlowTest& t, auto&) {
                t.press();
                t.fakes.clock->advance(3s);
                t.fakes.tunnel->stopTakesEffect = false;
                t.press();
                t.fakes.tunnel->set("STOPPING", true);
                t.fakes.clock->advance(1500ms);
                t.fakes.tunnel->set("STOPPED");
            },
            {"built(CONFIG,smart,-)", "stop"}, "STOPPED", {}, std::nullopt},
        {"disconnectAfterTheRetryHeld",
            [](ConnectFlowTest& t, auto&) {
                t.fakes.tunnel->startHolds = false;
                t.press();
                t.fakes.tunnel->startHolds = true;
                t.fakes.clock->advance(5s);
                t.fakes.clock->advance(2s);
                t.press();
            },
            {"built(CONFIG,smart,-)", "built(nocache:FRESH,smart,-)", "stop"}, "STOPPED", {}, std::nullopt},
        // A start that did not hold awaits its check: the retry carries
        // the pick.
        {"pickWhileAFailedStartAwaitsItsCheck",
            [](ConnectFlowTest& t, auto& running) {
                t.fakes.tunnel->startHolds = false;
                t.press();
                t.fakes.tunnel->startHolds = true;
                t.fakes.clock->advance(1s);
                running.push_back(t.flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true}));
            },
            {"built(CONFIG,smart,-)", "built(nocache:FRESH,smart,JP)"}, "STARTED", {}, "JP"},
        // The first connection takes 10 s: both changes are carried by one
        // restart once it is up.
        {"pickAndModeWhileStartingLasts10s",
            [](ConnectFlowTest& t, auto& running) {
                t.fakes.tunnel->startHolds = false;
                t.press();
                t.fakes.tunnel->startHolds = true;
                t.fakes.tunnel->set("STARTING", true);
                t.fakes.clock->advance(1s);
                running.push_back(t.flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true}));
                t.fakes.clock->advance(1s);
                running.push_back(t.flow().changeRouteMode(true));
                t.fakes.clock->advance(8s);
                t.fakes.tunnel->set("STARTED");
            },
            {"built(CONFIG,smart,-)", "stop", "built(NOW,global,JP)"}, "STARTED", {}, "JP"},
        // The connect's build carries a pick made while it fetched.
        {"pickDuringTheConnectsFetch",
            [](ConnectFlowTest& t, auto& running) {
                const quorval::Deferred<bool> fetch;
                t.fakes.api->configGate = fetch;
                running.push_back(t.flow().onConnectPressed());
                t.fakes.api->configGate.reset();
                running.push_back(t.flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true}));
                fetch.resolve(true);
                dashboard_testing::settleEvents();
            },
            {"built(CONFIG,smart,JP)"}, "STARTED", {}, "JP"},
        {"pickDuringTheConnectsBuild",
            [](ConnectFlowTest& t, auto& running) {
                const quorval::Deferred<bool> build;
                t.fakes.environment->buildGate = build;
                running.push_back(t.flow().onConnectPressed());
                t.fakes.environment->buildGate.reset();
                running.push_back(t.flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true}));
                build.resolve(true);
                dashboard_testing::settleEvents();
            },
            {"built(CONFIG,smart,-)", "stop", "built(CONFIG,smart,JP)"}, "STARTED", {}, "JP"},
        // The pick's restart has stopped the tunnel when the mode comes,
        // whose configuration the backend does not give.
        {"pickThenAModeWhoseFetchFails",
            [](ConnectFlowTest& t, auto& running) {
                t.fakes.tunnel->set("STARTED");
                t.fakes.tunnel->stopTakesEffect = false;
                running.push_back(t.flow().rebuildAndRestart({QStringLiteral("JP"), false, false, true}));
                t.fakes.tunnel->set("STOPPING", true);
                t.fakes.clock->advance(500ms);
                t.fakes.api->nowConfig.reset();
                running.push_back(t.flow().changeRouteMode(true));
                t.fakes.clock->advance(300ms);
                t.fakes.tunnel->set("STOPPED");
            },
            {"stop", "built(CONFIG,global,JP)"}, "STARTED", {unavailable}, "JP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes = FakeDashboard {};
        fakes.api->expiresAt = kFuture;
        make();
        std::vector<QCoro::Task<>> running;
        c.script(*this, running);
        fakes.clock->advance(5s);
        fakes.clock->advance(10s);
        for (auto& task : running) {
            ASSERT_TRUE(testing_support::runTask(std::move(task)));
        }
        QStringList toggles;
        for (const auto& toggle : fakes.tunnel->toggles)
            toggles << toggle.value_or(QStringLiteral("stop"));
        EXPECT_EQ(toggles.join(" | ").toStdString(), c.toggles.join(" | ").toStdString());
        EXPECT_EQ(fakes.tunnel->status().toStdString(), c.status.toStdString());
        EXPECT_EQ(texts().join(" | ").toStdString(), c.messages.join(" | ").toStdString());
        EXPECT_EQ(fakes.settings->zone, c.zone);
        EXPECT_FALSE(flow().connectBusy());
        EXPECT_FALSE(flow().isCheckPending());
        EXPECT_FALSE(flow().isRetryCheckPending());
        screen.reset();
    }
}

TEST_F(ConnectFlowTest, TheRouteModeChangesLiveOrByARestart)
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
        QObject::connect(&flow(), &DashboardConnectFlow::changed, [&] { sawBusy |= flow().routeModeBusy(); });
        ASSERT_TRUE(testing_support::runTask(flow().changeRouteMode(c.to))) << c.name;
        // Busy while it ran, which disables the control.
        EXPECT_EQ(sawBusy, c.routeWrites > 0) << c.name;
        EXPECT_FALSE(flow().routeModeBusy()) << c.name;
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

} // namespace
