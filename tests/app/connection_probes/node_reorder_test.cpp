// The plan, the reorder decision with its outcome lines, the start watch
// and the breaker, on fakes and a hand-moved clock.

#include "selection_fixture.h"

#include "core/config_text.h"

#include <limits>

using namespace quorval;
using namespace probe_test;
using namespace std::chrono_literals;

namespace {

// Host, port and server name, joined as the planner looks results up: "jp-1" gives
// "jp-1.nodes.quorval.test|443|jp-1.nodes.quorval.test". A key that differs in any part reads as a
// server never probed.
std::string keyOf(const std::string& tag)
{
    return tag + ".nodes.quorval.test|443|" + tag + ".nodes.quorval.test";
}

// Vectors, because the order counts: it settles ties between equal latencies. XX is empty on
// purpose, as an entry that leads to no server.
const std::vector<std::pair<std::string, std::vector<std::string>>> kZones
    = {{"JP", {"jp-1", "jp-2", "jp-3"}}, {"SG", {"sg-1", "sg-2"}}, {"XX", {}}};

// Three states per server: a number is reached and measured, nullopt is reached without a
// measurement, -1 is failed. A tag left out was not probed at all.
std::map<std::string, ProbeOutcome> outcomes(const std::map<std::string, std::optional<int>>& latencies)
{
    std::map<std::string, ProbeOutcome> fresh;
    for (const auto& [tag, latency] : latencies)
        fresh[keyOf(tag)] = latency == -1 ? ProbeOutcome {false, std::nullopt} : ProbeOutcome {true, latency};
    return fresh;
}

// Has to stay equal to the -1 that outcomes() compares with.
constexpr int kFailed = -1;

QString line(const char* outcome)
{
    return QStringLiteral("NodeSelection: connect: ") + QString::fromLatin1(outcome);
}

} // namespace

TEST(PlanReorder, Cases)
{
    const std::optional<OutboundGraph> graph = parseEncodedOutboundGraph(configOf(kZones, "us-1"));
    ASSERT_TRUE(graph);
    // Fastest first: jp-2 10, sg-1 20, jp-3 30, sg-2 40, jp-1 50. The expected promotions below
    // are cuts from this list.
    const auto fiveReachable = outcomes({{"jp-1", 50}, {"jp-2", 10}, {"jp-3", 30}, {"sg-1", 20}, {"sg-2", 40}});
    struct Case {
        const char* name;
        std::string entry;
        std::set<std::string> locked;
        int stage;
        std::map<std::string, ProbeOutcome> fresh;
        std::string reason;
        std::vector<std::string> promoted;
        std::set<std::string> failedLast;
    };
    // The stage sets how many may be promoted: three at 0, six at 1, none at 2. With three servers
    // tied at 20 ms, the configuration's order gives jp-1, jp-3, sg-2, and sg-1 at 30 falls
    // outside the three. Failures are collected from the whole graph, not just under the entry:
    // with SG as entry, jp-1 is still listed in failedLast. Without a single reachable candidate
    // the plan is refused at stage 0, and its failures are not listed either.
    const Case cases[] = {
        {"stage 0 promotes the three fastest", "auto", {}, 0, fiveReachable, "ok", {"jp-2", "sg-1", "jp-3"}, {}},
        {"a stage below 0 counts as 0", "auto", {}, -1, fiveReachable, "ok", {"jp-2", "sg-1", "jp-3"}, {}},
        {"stage 1 promotes up to six", "auto", {}, 1, fiveReachable, "ok", {"jp-2", "sg-1", "jp-3", "sg-2", "jp-1"},
            {}},
        {"stage 2 only moves failed servers last", "auto", {}, 2,
            outcomes({{"jp-1", 50}, {"jp-2", kFailed}, {"us-1", kFailed}}), "ok", {}, {"jp-2", "us-1"}},
        {"stage 2 without failures", "auto", {}, 2, fiveReachable, "nothing-to-reorder", {}, {}},
        {"equal latencies keep the configuration's order", "auto", {}, 0,
            outcomes({{"sg-2", 20}, {"jp-3", 20}, {"sg-1", 30}, {"jp-1", 20}}), "ok", {"jp-1", "jp-3", "sg-2"}, {}},
        {"a missing latency goes after measured ones", "auto", {}, 0, outcomes({{"jp-1", std::nullopt}, {"sg-2", 900}}),
            "ok", {"sg-2", "jp-1"}, {}},
        {"unreached and failed candidates are not promoted", "SG", {}, 0,
            outcomes({{"sg-1", kFailed}, {"jp-1", kFailed}, {"sg-2", 70}}), "ok", {"sg-2"}, {"sg-1", "jp-1"}},
        {"a locked zone inside auto is skipped", "auto", {"JP"}, 0, fiveReachable, "ok", {"sg-1", "sg-2"}, {}},
        {"the entry is a locked zone", "JP", {"JP"}, 0, fiveReachable, "entry-locked", {}, {}},
        {"the entry is a server", "jp-1", {}, 0, fiveReachable, "entry-not-a-group", {}, {}},
        {"the entry does not exist", "ZZ", {}, 0, fiveReachable, "entry-not-a-group", {}, {}},
        {"the entry leads to no server", "XX", {}, 0, fiveReachable, "no-candidates", {}, {}},
        {"no fresh result at all", "auto", {}, 0, {}, "nothing-reachable", {}, {}},
        {"only failures", "auto", {}, 0, outcomes({{"jp-1", kFailed}}), "nothing-reachable", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupSkip locked = [&](const std::string& tag) { return c.locked.contains(tag); };
        const ReorderPlan plan = NodeSelectionController::planReorder(c.entry, locked, c.stage, *graph, c.fresh);
        EXPECT_EQ(plan.ok, c.reason == "ok");
        EXPECT_EQ(plan.reason, c.reason);
        // The stage is reported as it was passed in: -1 plans like 0 but stays -1 here.
        EXPECT_EQ(plan.stage, c.stage);
        EXPECT_EQ(plan.promoted, c.promoted);
        EXPECT_EQ(plan.failedLast, c.failedLast);
        // Locked groups are filled in for a successful plan only; even the entry-locked refusal
        // leaves them empty.
        EXPECT_EQ(plan.lockedGroups, plan.ok ? c.locked : std::set<std::string> {});
    }
}

// Gives the tests five servers with the latencies of fiveReachable above, so the default decision
// promotes jp-2, sg-1 and jp-3. Configuration and answers must be in place before attach(), which
// sets off the first sweep.
class ReorderTest : public SelectionTest {
protected:
    ReorderTest()
    {
        text = configOf(kZones);
        binding->config = text;
        const std::map<std::string, int> latencies
            = {{"jp-1", 50}, {"jp-2", 10}, {"jp-3", 30}, {"sg-1", 20}, {"sg-2", 40}};
        for (const auto& [tag, latency] : latencies)
            prober.answers[tag] = FakeProber::reachable(latency);
    }
    void attachAndProbe()
    {
        attach();
        // All five servers of kZones. A decision taken sooner would rank only part of them. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(settle([&] { return controller->freshProbeResults().size() == 5; }));
        binding->setTunnel(QStringLiteral("STOPPED"), false);
    }
    // A start after a reorder decision, as the host reports it.
    void start(bool reachesStarting, const QString& endsAs)
    {
        binding->setTunnel(binding->statusValue, true);
        if (reachesStarting)
            binding->setTunnel(QStringLiteral("STARTING"), true);
        binding->setTunnel(endsAs, endsAs != QLatin1String("STOPPED") && endsAs != QLatin1String("INVALID"));
    }
    void reorderedStartFails(bool reachesStarting, const QString& endsAs)
    {
        // The text has to change, or the failure that follows would not be that of a reordered
        // start.
        ASSERT_NE(reorder(text), text);
        start(reachesStarting, endsAs);
        // Moves past the hold after a failed start, which still refuses a reorder 60 s later, so
        // the next call can reorder again.
        advance(121s);
    }

    QString text;
};

TEST_F(ReorderTest, AReorderPutsTheFastestFirstAndLogsIt)
{
    attachAndProbe();
    const QString reordered = reorder(text);
    EXPECT_TRUE(log.contains(line("reordered=true reason=ok stage=0 promoted=3 failed-last=0 nodes=5")));
    // Promoted are jp-2, sg-1 and jp-3, so inside JP the 10 ms server leads, the 30 ms one follows
    // and jp-1 comes behind them.
    EXPECT_EQ(membersOf(reordered, "JP"), (std::vector<std::string> {"jp-2", "jp-3", "jp-1"}));
    // Unchanged, as the fastest server of all is in JP, which stood first already.
    EXPECT_EQ(membersOf(reordered, "auto"), (std::vector<std::string> {"JP", "SG", "XX"}));
    // The pipeline hands its configurations to this controller now.
    EXPECT_EQ(configReorderer(), controller.get());
}

TEST_F(ReorderTest, ALockedZoneInsideAutoIsSkippedAndALockedEntryRefused)
{
    binding->blocked = {QStringLiteral("JP")};
    attachAndProbe();
    const QString reordered = reorder(text);
    // Two promoted, not three: with JP locked only sg-1 and sg-2 are candidates.
    EXPECT_TRUE(log.contains(line("reordered=true reason=ok stage=0 promoted=2 failed-last=0 nodes=5")));
    // SG moves ahead because it holds promoted servers; JP and XX keep their order behind it. The
    // lock protects JP's own members, not its place inside auto.
    EXPECT_EQ(membersOf(reordered, "auto"), (std::vector<std::string> {"SG", "JP", "XX"}));
    EXPECT_EQ(membersOf(reordered, "JP"), (std::vector<std::string> {"jp-1", "jp-2", "jp-3"}));

    advance(61s); // past the start watch of the decision above
    EXPECT_EQ(reorder(text, QStringLiteral("JP")), text);
    EXPECT_TRUE(log.contains(line("reordered=false reason=entry-locked stage=0 promoted=0 failed-last=0 nodes=5")));
}

TEST_F(ReorderTest, RefusalsAndBadInputLeaveTheConfigurationUnchanged)
{
    // A valid configuration, so the refusal can only come from the missing attachment. It is made
    // before any server is counted, hence nodes=0.
    const QString notAttached = configOf({{"HK", {"hk-1"}}});
    NodeSelectionController alone({nullptr, prober.function(), clock, {}, {}, [] { return std::nullopt; }, {}});
    EXPECT_EQ(runTask(alone.reorderSafely(notAttached, std::nullopt)), notAttached);
    EXPECT_TRUE(log.contains(line("reordered=false reason=not-attached stage=0 promoted=0 failed-last=0 nodes=0")));

    attachAndProbe();
    // The JSON is well formed and the server is there, but 7 is no protocol name. That ends in
    // reason=error, apart from the unparseable texts.
    const QString badAlpn
        = encodeConfigText(Json::parse(R"({"outbounds":[{"type":"urltest","tag":"auto","outbounds":["a"]},)"
                                       R"({"type":"vless","tag":"a","server":"a.nodes.quorval.test","server_port":443,)"
                                       R"("tls":{"enabled":true,"alpn":["h2",7]}}]})"));
    // 0xFF occurs nowhere in UTF-8. The bytes are valid base64 once encoded, so this case gets
    // past the first decoding and fails at the text. The length of 17 counts the bytes without the
    // closing zero.
    const QByteArray notUtf8("{\"outbounds\":\"\xff\"}", 17);
    struct Case {
        const char* name;
        QString text;
        const char* outcome;
    };
    const Case cases[] = {
        {"not base64", QStringLiteral("this is not a configuration"),
            "reordered=false reason=unparseable stage=0 promoted=0 failed-last=0 nodes=0"},
        {"not UTF-8", QString::fromLatin1(notUtf8.toBase64()),
            "reordered=false reason=unparseable stage=0 promoted=0 failed-last=0 nodes=0"},
        {"not an object", QString::fromLatin1(QByteArray("[1,2]").toBase64()),
            "reordered=false reason=unparseable stage=0 promoted=0 failed-last=0 nodes=0"},
        {"no servers", encodeConfigText(Json::parse(R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})")),
            "reordered=false reason=no-nodes stage=0 promoted=0 failed-last=0 nodes=0"},
        {"a non-text ALPN entry", badAlpn, "reordered=false reason=error stage=0 promoted=0 failed-last=0 nodes=0"},
        {"the entry is a server", text,
            "reordered=false reason=entry-not-a-group stage=0 promoted=0 failed-last=0 nodes=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name picks the entry, so renaming that case means changing the comparison
        // too.
        const QString entry = QString::fromLatin1(c.name) == QLatin1String("the entry is a server")
            ? QStringLiteral("jp-1")
            : QString();
        EXPECT_EQ(reorder(c.text, entry), c.text);
        EXPECT_TRUE(log.contains(line(c.outcome)));
    }

    // The members already stand in the best order.
    text = configOf({{"JP", {"jp-2", "jp-3", "jp-1"}}, {"SG", {"sg-1", "sg-2"}}});
    EXPECT_EQ(reorder(text), text);
    EXPECT_TRUE(log.contains(line("reordered=false reason=order-unchanged stage=0 promoted=0 failed-last=0 nodes=5")));

    // Another VPN in the path.
    connectivity.report({QStringLiteral("wifi"), QStringLiteral("vpn")});
    EXPECT_EQ(reorder(text), text);
    EXPECT_TRUE(log.contains(line("reordered=false reason=vpn-in-path stage=0 promoted=0 failed-last=0 nodes=5")));
}

TEST_F(ReorderTest, NothingReachableAfterTheShortProbe)
{
    binding->config.reset(); // no sweep before the start
    // Held servers answer only on release(), whatever latency the fixture gave them.
    for (const char* tag : {"jp-1", "jp-2", "jp-3", "sg-1", "sg-2"})
        prober.held.insert(tag);
    attach();
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    std::optional<QString> answer;
    // A lambda coroutine with parameters instead of captures: the lambda object is gone after this
    // statement, while parameters live in the coroutine frame. The controller and answer are only
    // referred to, so both must outlive the run.
    [[maybe_unused]] auto reordering
        = [](NodeSelectionController& controller, QString text, std::optional<QString>* answer) -> QCoro::Task<> {
        *answer = co_await controller.reorderSafely(text, QString());
    }(*controller, text, &answer);
    // Without an earlier sweep the decision starts the five probes itself and gives them 500 ms.
    // The clock may move only when both the limit and the probes are there.
    ASSERT_TRUE(settle([&] { return clock->hasCallIn(500ms) && prober.probed.size() == 5; }));
    advance(499ms);
    EXPECT_FALSE(answer);
    advance(1ms);
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, text);
    EXPECT_TRUE(
        log.contains(line("reordered=false reason=nothing-reachable stage=0 promoted=0 failed-last=0 nodes=5")));

    // The same, with two of them answering in time.
    answer.reset();
    advance(61s);
    [[maybe_unused]] auto again
        = [](NodeSelectionController& controller, QString text, std::optional<QString>* answer) -> QCoro::Task<> {
        *answer = co_await controller.reorderSafely(text, std::nullopt);
    }(*controller, text, &answer);
    // probed keeps growing, so ten means five probes of the first round and five new ones.
    ASSERT_TRUE(settle([&] { return clock->hasCallIn(500ms) && prober.probed.size() == 10; }));
    prober.release("sg-2", FakeProber::reachable(9));
    prober.release("jp-3", FakeProber::reachable(12));
    // Both results must be recorded before the limit passes, or the decision could miss them.
    ASSERT_TRUE(settle([&] { return controller->freshProbeResults().size() == 2; }));
    // Three servers are still held, so the limit ends the wait and the two that answered are
    // ranked: sg-2 at 9 ms before jp-3 at 12 ms, which puts SG first.
    advance(500ms);
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    EXPECT_TRUE(log.contains(line("reordered=true reason=ok stage=0 promoted=2 failed-last=0 nodes=5")));
    EXPECT_EQ(membersOf(*answer, "auto"), (std::vector<std::string> {"SG", "JP", "XX"}));
}

TEST_F(ReorderTest, SuccessfulReorderedStartsRaiseTheStageAndIdleTimeLowersIt)
{
    attachAndProbe();
    ASSERT_NE(reorder(text), text);
    // Each reordered start that reaches STARTED raises the stage by one, and the next decision
    // uses it: at stage 1 up to six may be promoted, here all five; at stage 2 none, and with no
    // failed server there is nothing left to do.
    start(true, QStringLiteral("STARTED"));
    EXPECT_EQ(controller->stage(), 1);
    binding->setTunnel(QStringLiteral("STOPPED"), false);

    ASSERT_NE(reorder(text), text);
    EXPECT_TRUE(log.contains(line("reordered=true reason=ok stage=1 promoted=5 failed-last=0 nodes=5")));
    start(true, QStringLiteral("STARTED"));
    EXPECT_EQ(controller->stage(), 2);
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    EXPECT_EQ(reorder(text), text);
    EXPECT_TRUE(
        log.contains(line("reordered=false reason=nothing-to-reorder stage=2 promoted=0 failed-last=0 nodes=5")));

    // Half an hour down: back to stage 0. The records went stale meanwhile.
    advance(1800s);
    runTask(controller->refresh(QStringLiteral("config-changed")));
    ASSERT_TRUE(settle([&] { return controller->freshProbeResults().size() == 5; }));
    // A changed text already shows that stage 2 is over, since stage 2 refused the same text and
    // latencies above.
    ASSERT_NE(reorder(text), text);
    EXPECT_EQ(controller->stage(), 0);
}

TEST_F(ReorderTest, TwoHardFailuresOpenTheBreakerForADayAndARestartKeepsIt)
{
    attachAndProbe();
    reorderedStartFails(true, QStringLiteral("STOPPED"));
    EXPECT_TRUE(log.contains(QStringLiteral("NodeSelection: reordered start did not come up (hard=1 soft=0)")));
    EXPECT_TRUE(controller->isEnabled());
    reorderedStartFails(true, QStringLiteral("STOPPED"));
    EXPECT_TRUE(log.contains(QStringLiteral("NodeSelection: reordered start did not come up (hard=2 soft=0)")));
    // Only the fixed start of the line is matched, as the time after it depends on the clock. The
    // count makes sure the opening is logged once.
    EXPECT_EQ(log.count(QStringLiteral("NodeSelection: breaker open: node selection off until ")), 1);

    // The breaker opened when the second start failed, and the helper then moved the clock 121 s
    // on, so those are taken off again. 86'400'000 ms is 24 hours.
    const std::int64_t openedAt = quorval::wallMsSinceEpoch(*clock) - 121'000;
    EXPECT_EQ(storedBreaker(), openedAt + 86'400'000);
    EXPECT_FALSE(controller->isEnabled());
    // Opening the breaker uses the count up, so failures are counted from zero afterwards.
    EXPECT_EQ(controller->hardFailures(), 0);
    EXPECT_EQ(reorder(text), text);
    // nodes=0 although the text is valid: an open breaker refuses before the configuration is
    // read.
    EXPECT_TRUE(log.contains(line("reordered=false reason=breaker-open stage=0 promoted=0 failed-last=0 nodes=0")));
    // Forget the first sweep, so that any probe seen below could only come from the refresh.
    prober.probed.clear();
    runTask(controller->refresh(QStringLiteral("config-changed"), 0ms));
    EXPECT_TRUE(prober.probed.empty());

    // A restart within the day: a new controller reads the stored deadline.
    controller.reset();
    attach();
    EXPECT_TRUE(controller->isBreakerOpen());
    EXPECT_EQ(controller->breakerUntilMs(), openedAt + 86'400'000);
    // Moves exactly to the stored deadline. At that very millisecond the breaker counts as closed.
    clock->advance(std::chrono::milliseconds(openedAt + 86'400'000 - quorval::wallMsSinceEpoch(*clock)));
    EXPECT_TRUE(controller->isEnabled());
}

TEST_F(ReorderTest, ThreeSoftFailuresOpenTheBreaker)
{
    attachAndProbe();
    // The end states alternate for a reason: a soft failure needs a change of status. From STOPPED
    // the status goes to INVALID, to STOPPED and to INVALID again. Two STOPPED in a row would show
    // the controller no change, and such a start is not counted.
    reorderedStartFails(false, QStringLiteral("INVALID"));
    reorderedStartFails(false, QStringLiteral("STOPPED"));
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_EQ(controller->softFailures(), 2);
    reorderedStartFails(false, QStringLiteral("INVALID"));
    EXPECT_TRUE(log.contains(QStringLiteral("NodeSelection: reordered start did not come up (hard=0 soft=3)")));
    EXPECT_TRUE(controller->isBreakerOpen());
    EXPECT_TRUE(storedBreaker().has_value());
}

TEST_F(ReorderTest, ARetrySoonAfterAFailedStartIsNotReorderedAndItsSuccessSetsStageTwo)
{
    attachAndProbe();
    ASSERT_NE(reorder(text), text);
    start(true, QStringLiteral("STOPPED"));
    // Still inside the hold after the failure, unlike the 121 s of reorderedStartFails().
    advance(60s);
    EXPECT_EQ(reorder(text), text);
    EXPECT_TRUE(
        log.contains(line("reordered=false reason=retry-after-failed-start stage=0 promoted=0 failed-last=0 nodes=5")));
    // The retry ran in the configuration's own order and came up where the reordered one had not.
    // That takes the stage straight from 0 to 2, without passing 1.
    start(true, QStringLiteral("STARTED"));
    EXPECT_EQ(controller->stage(), 2);
    // The hold was used up by the retry.
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    // The same call right after, now refused for the stage and not as a retry.
    EXPECT_EQ(reorder(text), text);
    EXPECT_TRUE(
        log.contains(line("reordered=false reason=nothing-to-reorder stage=2 promoted=0 failed-last=0 nodes=5")));
}

TEST_F(ReorderTest, AStartLongAfterTheDecisionIsNotWatched)
{
    attachAndProbe();
    ASSERT_NE(reorder(text), text);
    advance(61s);
    // The same hard failure that counts in the breaker tests, only started 61 s after the
    // decision, when the watch has ended.
    start(true, QStringLiteral("STOPPED"));
    EXPECT_EQ(controller->hardFailures(), 0);
    EXPECT_FALSE(controller->isWatching());
    // And one refused before the host said anything counts nothing either.
    ASSERT_NE(reorder(text), text);
    // The request comes and goes while the status stays STOPPED throughout; without a change of
    // status it is not even a soft failure.
    binding->setTunnel(QStringLiteral("STOPPED"), true);
    binding->setTunnel(QStringLiteral("STOPPED"), false);
    EXPECT_EQ(controller->softFailures(), 0);
}

TEST_F(ReorderTest, AStoredBreakerIsTakenOnlyWithinTheRangeOfDates)
{
    const QString key = QString::fromLatin1(kNodeSelectionBreakerKey);
    const std::int64_t now = quorval::wallMsSinceEpoch(*clock);
    // The limit of an ECMAScript date: 100'000'000 days of 86'400'000 ms on either side of the
    // epoch.
    constexpr std::int64_t kLatest = 8'640'000'000'000'000;
    struct Case {
        const char* what;
        std::int64_t stored;
        std::optional<std::int64_t> taken;
        bool open;
    };
    // Two separate questions: whether the stored number is accepted, and whether it lies ahead of
    // now. A past deadline within the range is still reported but leaves the breaker closed; a
    // number outside the range is dropped, and no deadline is reported.
    const Case cases[] = {
        {"the smallest integer", std::numeric_limits<std::int64_t>::min(), std::nullopt, false},
        {"the largest integer", std::numeric_limits<std::int64_t>::max(), std::nullopt, false},
        {"just past the latest date", kLatest + 1, std::nullopt, false},
        {"just before the earliest date", -kLatest - 1, std::nullopt, false},
        {"the latest date", kLatest, kLatest, true},
        {"the earliest date", -kLatest, -kLatest, false},
        {"an hour ahead", now + 3'600'000, now + 3'600'000, true},
        {"an hour ago", now - 3'600'000, now - 3'600'000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Waits for the write, since attach() reads the stored value.
        store->apply({{key, StoredValue(c.stored)}}).waitForFinished();
        attach();
        EXPECT_EQ(controller->breakerUntilMs(), c.taken);
        EXPECT_EQ(controller->isBreakerOpen(), c.open);
    }
}

TEST_F(ReorderTest, AStoredBreakerOfAnotherTypeOrOutOfRangeLeavesItClosed)
{
    const QString key = QString::fromLatin1(kNodeSelectionBreakerKey);
    // Text made of digits, a boolean and a floating number are not taken for a deadline; the last
    // value is an integer, but 9.0e15 lies beyond the limit of 8.64e15.
    const StoredValue values[] = {StoredValue(QStringLiteral("1900000000000")), StoredValue(true), StoredValue(1.9e12),
        StoredValue(std::int64_t(9'000'000'000'000'000))};
    for (const StoredValue& value : values) {
        store->apply({{key, value}}).waitForFinished();
        attachAndProbe();
        EXPECT_FALSE(controller->isBreakerOpen());
        // The controller also has to work, not just report a closed breaker, so a reorder must go
        // through.
        EXPECT_NE(reorder(text), text);
        // Lets the watch on this decision run out before the next value is tried.
        advance(61s);
    }
}
