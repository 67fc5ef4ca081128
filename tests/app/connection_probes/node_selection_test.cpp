// Node selection's sweeps: what triggers them, what blocks them, what they
// probe again and what they keep.

#include "selection_fixture.h"

using namespace quorval;
using namespace probe_test;
using namespace std::chrono_literals;

namespace {

// With "us-1", which the constructor passes separately, a full sweep is four probes, the number
// most waits below look for.
const std::vector<std::pair<std::string, std::vector<std::string>>> kZones
    = {{"JP", {"jp-1", "jp-2"}}, {"SG", {"sg-1"}}};

// The key under which records() and freshProbeResults() hold a node. For "jp-1" it is
// "jp-1.nodes.quorval.test|443|jp-1.nodes.quorval.test", so it must change together with the
// controller's own key format.
std::string keyOf(const std::string& tag)
{
    return tag + ".nodes.quorval.test|443|" + tag + ".nodes.quorval.test";
}

class NodeSelectionTest : public SelectionTest {
protected:
    // Every node answers as reachable in 40 ms unless a test changes answers or held, so the
    // app-open sweep can finish without help.
    NodeSelectionTest()
    {
        binding->config = configOf(kZones, "us-1");
        for (const char* tag : {"jp-1", "jp-2", "sg-1", "us-1"})
            prober.answers[tag] = FakeProber::reachable(40);
    }
    // Attached, with the app-open sweep done and the tunnel's first
    // notification seen.
    void attachAndOpen()
    {
        attach();
        // Both conditions are needed: the fourth probe may have started but not ended, and a late
        // result would blur the state the test starts from.
        ASSERT_TRUE(settle([&] { return prober.probed.size() == 4 && controller->probesInFlight() == 0; }));
        binding->setTunnel(QStringLiteral("STOPPED"), false);
        // The list is emptied but the records stay, at age zero. An ordinary sweep right after
        // this would probe nothing, so tests that want one move the clock 61 s first.
        prober.probed.clear();
    }
    // Counts sweeps by their log line, matching its start and the reason in brackets and skipping
    // the node counts between them. "NodeSelection: probing 4/4 nodes (app-open)" counts for
    // sweeps("app-open"), so rewording that message breaks these tests.
    int sweeps(const char* reason) const
    {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("NodeSelection: probing "))
                && line.endsWith(QStringLiteral("(") + QString::fromLatin1(reason) + QStringLiteral(")"));
        }));
    }
};

} // namespace

TEST_F(NodeSelectionTest, TheOpeningSweepProbesZoneNodesFirstThenTheRest)
{
    binding->zone = QStringLiteral("SG");
    attach();
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 4 && controller->probesInFlight() == 0; }));
    EXPECT_EQ(binding->statusQueries, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("NodeSelection: probing 4/4 nodes (app-open)")));
    // SG's own node first (priority), then the others in order.
    EXPECT_EQ(prober.probed, (std::vector<std::string> {"sg-1", "jp-1", "jp-2", "us-1"}));
    EXPECT_EQ(controller->freshProbeResults().size(), 4u);
    EXPECT_EQ(controller->freshProbeResults().at(keyOf("jp-1")), (ProbeOutcome {true, 40}));
}

// Idle takes both a STOPPED status and no start loading; the last case fails on the second point
// alone. Each case gets a new binding and then pulls the triggers in turn: attaching, a new
// interface, a new configuration and a return from the background.
TEST_F(NodeSelectionTest, NothingIsProbedWhileTheTunnelIsNotIdleWhateverTheTrigger)
{
    struct Case {
        const char* name;
        QString status;
        bool loading;
    };
    const Case cases[] = {
        {"started", QStringLiteral("STARTED"), false},
        {"starting", QStringLiteral("STARTING"), false},
        {"stopping", QStringLiteral("STOPPING"), false},
        {"stopped but a start is loading", QStringLiteral("STOPPED"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prober.probed.clear();
        binding = std::make_shared<FakeBinding>();
        binding->config = configOf(kZones);
        binding->statusValue = c.status;
        binding->loadingValue = c.loading;
        attach();
        spinBriefly();
        connectivity.report({QStringLiteral("wifi")});
        connectivity.report({QStringLiteral("wifi"), QStringLiteral("ethernet")});
        binding->saveConfig(configOf({{"HK", {"hk-1"}}}));
        controller->didChangeAppLifecycleState(NodeSelectionController::Lifecycle::hidden);
        controller->didChangeAppLifecycleState(NodeSelectionController::Lifecycle::resumed);
        // Goes past the 1500 ms delay of scheduled sweeps, so one that was merely postponed would
        // be seen too.
        advance(2000ms);
        EXPECT_TRUE(prober.probed.empty());
    }
}

TEST_F(NodeSelectionTest, BeforeAnyNotificationTheHostIsAskedOnceAndARunningTunnelBlocksSweeps)
{
    binding->hostStatus = QStringLiteral("STARTED");
    attach();
    ASSERT_TRUE(
        settle([&] { return controller->initialCheck() == NodeSelectionController::InitialCheck::answeredNotDown; }));
    // The answer already held blocks this direct refresh, and the host is not asked again, so the
    // count stays at one.
    runTask(controller->refresh(QStringLiteral("config-changed")));
    EXPECT_EQ(binding->statusQueries, 1);
    EXPECT_TRUE(prober.probed.empty());

    // The provider's first notification (the tunnel is really down) opens the way.
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 4; }));
    EXPECT_EQ(binding->statusQueries, 1);
}

TEST_F(NodeSelectionTest, ANewInterfaceStartsANewGenerationAndASweepAfterTheDelay)
{
    attachAndOpen();
    connectivity.report({QStringLiteral("wifi")});
    EXPECT_EQ(controller->generation(), 0); // the first event is the base
    connectivity.report({QStringLiteral("wifi"), QStringLiteral("ethernet")});
    EXPECT_EQ(controller->generation(), 1);
    // A new generation drops the records at once, though its sweep waits 1500 ms. That is why this
    // test needs no 61 s step: with no records left, all four nodes are due.
    EXPECT_TRUE(controller->records().empty());
    advance(1499ms);
    EXPECT_TRUE(prober.probed.empty());
    advance(1ms);
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 4; }));
    EXPECT_EQ(sweeps("network-changed"), 1);
    // The same set in another order is no change.
    connectivity.report({QStringLiteral("ethernet"), QStringLiteral("wifi")});
    EXPECT_EQ(controller->generation(), 1);
}

TEST_F(NodeSelectionTest, AnotherVpnCancelsRunningProbesBlocksSweepsAndItsGoingTriggersOne)
{
    attachAndOpen();
    connectivity.report({QStringLiteral("wifi")});
    // Holding jp-1 keeps one probe in flight for the VPN to cancel; the 61 s make the opening
    // records old enough for an ordinary sweep.
    prober.held = {"jp-1"};
    advance(61s);
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return prober.gates.contains("jp-1"); }));

    for (const char* kind : {"vpn", "other"}) {
        SCOPED_TRACE(kind);
        connectivity.report({QStringLiteral("wifi"), QString::fromLatin1(kind)});
        EXPECT_TRUE(controller->vpnInPath());
        EXPECT_EQ(controller->generation(), 0); // the VPN is not a new path of its own
        ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));
        prober.probed.clear();
        // Ages the records again, so that the VPN is what stops this refresh and not their
        // freshness.
        advance(61s);
        runTask(controller->refresh(QStringLiteral("config-changed")));
        EXPECT_TRUE(prober.probed.empty());

        connectivity.report({QStringLiteral("wifi")});
        advance(1500ms);
        ASSERT_TRUE(settle([&] { return !prober.probed.empty(); }));
        // The round must end as it began, with jp-1 held in flight, or the second kind would have
        // nothing to cancel.
        ASSERT_TRUE(settle([&] { return prober.gates.contains("jp-1") && controller->probesInFlight() == 1; }));
    }
    EXPECT_EQ(sweeps("vpn-gone"), 2);
    // The earlier record of the aborted node stays in place.
    EXPECT_TRUE(controller->records().contains(keyOf("jp-1")));
}

// The second call replaces the first and starts the delay anew. The first sweep would have been
// due at 1500 ms; the second comes at 1000 + 1500 = 2500 ms. The 1499 ms step passes the first
// deadline with nothing probed.
TEST_F(NodeSelectionTest, TwoScheduledRefreshesMakeOneSweepWithTheLaterReason)
{
    attachAndOpen();
    connectivity.report({QStringLiteral("wifi")});
    advance(61s);
    controller->scheduleRefresh(QStringLiteral("network-changed"));
    advance(1000ms);
    controller->scheduleRefresh(QStringLiteral("vpn-gone"));
    advance(1499ms);
    EXPECT_TRUE(prober.probed.empty());
    advance(1ms);
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 4; }));
    EXPECT_EQ(sweeps("network-changed"), 0);
    EXPECT_EQ(sweeps("vpn-gone"), 1);
}

// The table brackets three age limits: an ordinary sweep probes again from somewhere between 50
// and 61 s, a return from the background from between 7 and 10 min, and results serve for
// reordering up to somewhere between 10 and 16 min.
TEST_F(NodeSelectionTest, FreshnessRules)
{
    attachAndOpen();
    struct Case {
        const char* name;
        std::chrono::milliseconds age;
        bool resume; // the sweep follows a return from the background
        bool probedAgain;
        bool freshForReorder;
    };
    const Case cases[] = {
        {"50 s, ordinary sweep", 50s, false, false, true},
        {"61 s, ordinary sweep", 61s, false, true, true},
        {"10 min, ordinary sweep", 600s, false, true, true},
        {"10 min, after the background", 600s, true, true, true},
        {"7 min, after the background", 420s, true, false, true},
        {"16 min", 960s, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh records of every node, probed now.
        runTask(controller->refresh(QStringLiteral("config-changed"), 0ms));
        ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));
        prober.probed.clear();

        clock->advance(c.age);
        // Read before the sweep, since new probes would reset the ages.
        EXPECT_EQ(controller->freshProbeResults().size(), c.freshForReorder ? 4u : 0u);
        if (c.resume) {
            controller->didChangeAppLifecycleState(NodeSelectionController::Lifecycle::hidden);
            controller->didChangeAppLifecycleState(NodeSelectionController::Lifecycle::resumed);
            ASSERT_TRUE(settle([&] { return !controller->isRefreshRunning(); }));
        } else {
            runTask(controller->refresh(QStringLiteral("config-changed")));
        }
        ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));
        EXPECT_EQ(prober.probed.size(), c.probedAgain ? 4u : 0u);
    }
}

TEST_F(NodeSelectionTest, AFailedHandshakeIsUnreachableAndAnAbortKeepsTheEarlierRecord)
{
    attachAndOpen();
    prober.answers["jp-1"] = FakeProber::tlsFailed();
    prober.held = {"jp-2"};
    advance(61s);
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return prober.gates.contains("jp-2"); }));
    prober.release("jp-2", ProbeResult::failed(ProbeResult::kAborted));
    ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));

    const auto& records = controller->records();
    EXPECT_EQ(records.at(keyOf("jp-1")).outcome, (ProbeOutcome {false, std::nullopt}));
    // The clock has stood still since the sweep, so a record written by it carries the present
    // time; the one kept for jp-2 is 61 s older.
    EXPECT_EQ(records.at(keyOf("jp-1")).probedAtMs, quorval::wallMsSinceEpoch(*clock));
    EXPECT_EQ(records.at(keyOf("jp-2")).outcome, (ProbeOutcome {true, 40}));
    EXPECT_LT(records.at(keyOf("jp-2")).probedAtMs, quorval::wallMsSinceEpoch(*clock));
}

TEST_F(NodeSelectionTest, TheTunnelGoingDownSweepsAfterTheDelayAndANewConfigurationAtOnce)
{
    attachAndOpen();
    advance(61s);
    // Takes the tunnel through a full start and stop. The sweep answers the return to idle, not a
    // STOPPED status as such: the first of these notifications still has a start loading.
    binding->setTunnel(QStringLiteral("STOPPED"), true);
    binding->setTunnel(QStringLiteral("STARTING"), true);
    binding->setTunnel(QStringLiteral("STARTED"), false);
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    advance(1500ms);
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 4; }));
    EXPECT_EQ(sweeps("tunnel-down"), 1);

    // The configuration it probed last is no change; a new one is.
    binding->saveConfig(*binding->config);
    spinBriefly();
    EXPECT_EQ(sweeps("config-changed"), 0);
    binding->saveConfig(configOf({{"HK", {"hk-1"}}}));
    ASSERT_TRUE(settle([&] { return sweeps("config-changed") == 1; }));
    EXPECT_EQ(prober.count("hk-1"), 1);
}

TEST_F(NodeSelectionTest, LeavingIdleCancelsTheProbesAndDropsRecentRecords)
{
    attachAndOpen();
    advance(61s);
    // With sg-1 held, the sweep writes new records for the other three nodes. These are 3 s old
    // when the tunnel leaves idle and are dropped; sg-1 still has the opening sweep's record, 61 +
    // 3 = 64 s old.
    prober.held = {"sg-1"};
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return prober.gates.contains("sg-1"); }));
    advance(3s);
    binding->setTunnel(QStringLiteral("STARTING"), true);
    ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));
    // The records of the last 5 s went; the 64 s old one of sg-1 stays.
    EXPECT_EQ(controller->records().size(), 1u);
    EXPECT_TRUE(controller->records().contains(keyOf("sg-1")));
}

TEST_F(NodeSelectionTest, ProbingBeforeAStartEndsWhenThreeCandidatesAreReachable)
{
    const std::vector<std::string> tags = {"a-1", "a-2", "a-3", "a-4", "a-5", "a-6", "a-7", "a-8"};
    binding->config = configOf({{"AU", tags}});
    // Of eight held probes six start and two wait for a slot, so no candidate has a result when
    // probeBeforeConnect() is called.
    for (const std::string& tag : tags)
        prober.held.insert(tag);
    attach();
    ASSERT_TRUE(settle([&] { return prober.probed.size() == 6; }));
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    const std::optional<OutboundGraph> graph = parseEncodedOutboundGraph(*binding->config);
    bool done = false;
    // The lambda is a coroutine whose temporary closure is gone after this statement, so it takes
    // what it needs as parameters, which live in the coroutine's frame; captures would dangle. The
    // controller and done must outlive it.
    [[maybe_unused]] auto waiting = [](NodeSelectionController& controller, QString config,
                                        std::vector<ServerOutbound> nodes, bool* done) -> QCoro::Task<> {
        co_await controller.probeBeforeConnect(config, nodes);
        *done = true;
    }(*controller, *binding->config, graph->servers(), &done);
    for (const char* tag : {"a-1", "a-2"})
        prober.release(tag, FakeProber::reachable(30));
    spinBriefly();
    EXPECT_FALSE(done);
    prober.release("a-3", FakeProber::reachable(30));
    ASSERT_TRUE(settle([&] { return done; }));
    // The clock has not moved, so the third answer ended the wait and not the time limit.
    EXPECT_EQ(clock->now(), shell_testing::ManualClock::kStart);

    // Nothing answers: it gives up at 500 ms.
    done = false;
    // The three answers from before do not end this second call; with the other five nodes still
    // held it runs into the limit.
    [[maybe_unused]] auto bounded = [](NodeSelectionController& controller, QString config,
                                        std::vector<ServerOutbound> nodes, bool* done) -> QCoro::Task<> {
        co_await controller.probeBeforeConnect(config, nodes);
        *done = true;
    }(*controller, *binding->config, graph->servers(), &done);
    advance(499ms);
    EXPECT_FALSE(done);
    advance(1ms);
    ASSERT_TRUE(settle([&] { return done; }));
}

TEST_F(NodeSelectionTest, DetachingStopsListeningAndCancelsTheProbes)
{
    attachAndOpen();
    prober.held = {"jp-1"};
    advance(61s);
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return prober.gates.contains("jp-1"); }));
    controller->detach();
    ASSERT_TRUE(settle([&] { return controller->probesInFlight() == 0; }));
    EXPECT_FALSE(controller->isEnabled());
    prober.probed.clear();
    connectivity.report({QStringLiteral("ethernet")});
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    binding->saveConfig(configOf({{"HK", {"hk-1"}}}));
    // A new configuration would sweep at once and a delayed trigger after 1500 ms, so 2000 ms
    // covers both.
    advance(2000ms);
    EXPECT_TRUE(prober.probed.empty());
    EXPECT_EQ(scheduler->running(), 0);
}
