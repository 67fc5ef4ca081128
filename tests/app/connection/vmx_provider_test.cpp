// The tunnel provider against a scripted host and a clock moved by hand:
// the toggle with its permission flow and messages, status events and
// polls, the rule-set refresh of a connected period, the texts and colours
// of the status, the route-mode switch and disposal.

#include "vmx_provider_fixture.h"

#include "l10n/localization_scope.h"

#include <stdexcept>

using namespace connection_testing;
using namespace std::chrono_literals;
using quorval::VmxChannel;
using quorval::VmxProvider;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The smallest configuration the cases below accept as one: with it a permitted toggle goes on to
// startVmx.
const QString kConfig = QStringLiteral("e30="); // {}
// Valid base64 around balanced JSON with 200,000 arrays inside each other, so nothing but the
// depth is left to refuse. The toggle must treat it as no configuration at all instead of running
// out of stack while parsing.
const QString kTooDeep
    = QString::fromLatin1(("{\"a\":" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}").toBase64());

// Start and stop fail as no host answer can: by throwing.
class ThrowingChannel : public VmxChannel {
public:
    using VmxChannel::VmxChannel;
    QCoro::Task<bool> startVmx(QString) override
    {
        throw std::runtime_error("channel broke");
        // Not reached, but a co_return is what makes this function a coroutine. The exception is
        // therefore kept in the task and thrown where the provider awaits it; without this line it
        // would leave the call itself, before there is a task.
        co_return false;
    }
    QCoro::Task<bool> stopVmx() override
    {
        throw std::runtime_error("channel broke");
        co_return false;
    }
};

// Adds to the fixture a toggle that runs while the test goes on. A test starts it, moves the
// clock, sends events or deletes the view, and then waits for the flag to learn that the toggle
// has ended.
class VmxProviderTest : public VmxProviderFixture {
public:
    // Runs a toggle to its end in the background; `done` turns true then.
    bool done = false;
    // Also tells whether a case started a toggle at all: the poll test waits for the flag only
    // when this is set, and clears it after the case.
    std::unique_ptr<QCoro::Task<>> running;
    // Returns while the toggle is still waiting for the host, so a caller must wait for the flag
    // before it checks the outcome. A null context stands for a toggle without a view.
    void startToggle(std::optional<QString> config, QQuickItem* context)
    {
        // Several cases share one fixture. A flag left true by the case before would end the next
        // wait at once, with the new toggle still on its way.
        done = false;
        running = std::make_unique<QCoro::Task<>>(
            testing_support::detail::driveVoid(provider->toggleVmx(context, std::move(config)), &done));
    }
};

} // namespace

TEST_F(VmxProviderTest, StartsWithThePermissionFlowAndItsMessages)
{
    // One way through the toggle: what the host answers at each stop, and then the calls,
    // messages, status and load that must come of it.
    struct Case {
        const char* name;
        std::vector<MethodResponse> check;
        // Left empty where the flow must not get as far as asking for the permission.
        std::vector<MethodResponse> request;
        std::optional<QString> config;
        MethodResponse start;
        // What the host says after a refused start.
        MethodResponse statusAfter;
        // Set for the row in which the permission was granted just now: the start is then held
        // back for 800 ms.
        bool waitsForElevation;
        std::vector<std::string> calls;
        std::vector<QString> messages;
        const char* status;
        // The load once the toggle itself has ended. After an accepted start it is still on while
        // the status says STOPPED, because the end of the call does not mean that the tunnel is
        // up; a later status event or poll settles it.
        bool loading;
    };
    // After a refused start the host is asked for its status, and the answer decides. STARTED and
    // STARTING are taken over without a message, the latter with the load still on. STOPPING is
    // not taken over: the status stays STOPPED and the user is told that the start failed.
    const std::vector<Case> cases = {
        {"permitted: the start follows at once", {ok(true)}, {}, kConfig, ok(true), ok("STOPPED"), false,
            {"checkVmxPermission", "startVmx"}, {}, "STOPPED", true},
        {"granted on request: the start follows after 800 ms", {ok(false)}, {ok(true)}, kConfig, ok(true),
            ok("STOPPED"), true, {"checkVmxPermission", "requestVmxPermission", "startVmx"}, {}, "STOPPED", true},
        {"refused on request", {ok(false)}, {ok(false)}, kConfig, ok(true), ok("STOPPED"), false,
            {"checkVmxPermission", "requestVmxPermission"}, {"Service permission required"}, "STOPPED", false},
        {"no configuration", {ok(true)}, {}, std::nullopt, ok(true), ok("STOPPED"), false, {"checkVmxPermission"},
            {"Service configuration not available"}, "STOPPED", false},
        {"an empty configuration", {ok(true)}, {}, QString(), ok(true), ok("STOPPED"), false, {"checkVmxPermission"},
            {"Service configuration not available"}, "STOPPED", false},
        {"a configuration nested too deeply", {ok(true)}, {}, kTooDeep, ok(true), ok("STOPPED"), false,
            {"checkVmxPermission"}, {"Service configuration not available"}, "STOPPED", false},
        {"the host fails the start", {ok(true)}, {}, kConfig, failure("START_FAILED"), ok("STOPPED"), false,
            {"checkVmxPermission", "startVmx", "getVmxStatus"}, {"Failed to start service"}, "STOPPED", false},
        // The host's tunnel is already up: it is adopted, without a message.
        {"already running", {ok(true)}, {}, kConfig, failure("ALREADY_RUNNING"), ok("STARTED"), false,
            {"checkVmxPermission", "startVmx", "getVmxStatus"}, {}, "STARTED", false},
        {"already starting", {ok(true)}, {}, kConfig, failure("ALREADY_RUNNING"), ok("STARTING"), false,
            {"checkVmxPermission", "startVmx", "getVmxStatus"}, {}, "STARTING", true},
        {"already stopping", {ok(true)}, {}, kConfig, failure("ALREADY_RUNNING"), ok("STOPPING"), false,
            {"checkVmxPermission", "startVmx", "getVmxStatus"}, {"Failed to start service"}, "STOPPED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted before make() because a new provider polls the status once by itself. The host
        // outlives the rows, so after "already running" the next provider could otherwise begin as
        // STARTED, and its toggle would be a stop.
        host.answer("getVmxStatus", {ok("STOPPED")});
        make();
        host.answer("checkVmxPermission", c.check);
        // A row that expects no request still gets an answer for one, a refusal. A request made by
        // mistake then ends quickly and shows up as a surplus entry in the call list.
        host.answer("requestVmxPermission", c.request.empty() ? std::vector {ok(false)} : c.request);
        host.answer("startVmx", {c.start});
        host.answer("getVmxStatus", {c.statusAfter});
        snackBars.clear();
        // Taken after make(), so that the provider's own first calls are not counted as calls of
        // the toggle.
        const std::size_t before = host.calls().size();

        startToggle(c.config, &view);
        // Checked before the host's answers are waited for: the load has to be on as soon as the
        // toggle is under way, or a second tap could start another one.
        EXPECT_TRUE(provider->isLoading());
        if (c.waitsForElevation) {
            // The delay is set up only after both permission answers have come in. Moving the
            // clock earlier would use up the time before the timer exists, and the start would
            // then stay pending.
            ASSERT_TRUE(waitUntil([&] { return clock->hasCallIn(800ms); }));
            // Pins the edge of the delay: at 799 ms there must be no start yet, and the one
            // millisecond that follows makes it 800 and lets the start go.
            clock->advance(799ms);
            settle();
            const auto calls = callsSince(before);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "startVmx"), 0);
            clock->advance(1ms);
        }
        ASSERT_TRUE(waitUntil([&] { return done; }));
        settle();
        EXPECT_EQ(callsSince(before), c.calls);
        EXPECT_EQ(snackBars, c.messages);
        EXPECT_EQ(provider->status(), c.status);
        EXPECT_EQ(provider->isLoading(), c.loading);
        // No row expects INVALID. That status is for a toggle that broke inside, and a refusal by
        // the host or the user must not look like one.
        EXPECT_NE(provider->status(), "INVALID");
        provider.reset();
    }
}

// Whatever built it, the configuration reaches the core confined: the
// listener on loopback and the log without a file of its own.
TEST_F(VmxProviderTest, TheCoreGetsTheConfigurationConfinedToTheHost)
{
    host.answer("checkVmxPermission", {ok(true)});
    host.answer("startVmx", {ok(true)});
    make();
    // A log file at an absolute path and a listener on all interfaces, the two settings that the
    // provider has to take away.
    const QByteArray hostile = R"({"log":{"output":"/etc/profile"},"inbounds":[{"type":"mixed","listen":"0.0.0.0"}]})";
    ASSERT_TRUE(runTask(provider->toggleVmx(&view, QString::fromLatin1(hostile.toBase64()))));
    const auto calls = host.received();
    ASSERT_EQ(calls.back().method, "startVmx");
    EXPECT_EQ(calls.back().arguments,
        EncodableValue(EncodableMap {{"config",
            EncodableValue(std::string(R"({"log":{},"inbounds":[{"type":"mixed","listen":"127.0.0.1"}]})"))}}));
}

TEST_F(VmxProviderTest, MessagesNeedAViewThatIsStillThere)
{
    host.answer("checkVmxPermission", {ok(false)});
    // The refusal is chosen because it gives the message "Service permission required" when there
    // is a view, as the permission cases show. An empty message list here can then only be due to
    // the view.
    host.answer("requestVmxPermission", {ok(false)});
    make();
    // No view given.
    ASSERT_TRUE(runTask(provider->toggleVmx(static_cast<QQuickItem*>(nullptr), kConfig)));
    // A view that goes while the host is asked.
    auto gone = std::make_unique<QQuickItem>();
    startToggle(kConfig, gone.get());
    // Deletes the item between the call and the host's answer. A plain pointer kept across that
    // wait would dangle, so the toggle has to notice that its view has gone, and it must still end
    // its load.
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(snackBars.empty());
    EXPECT_FALSE(provider->isLoading());
}

TEST_F(VmxProviderTest, ATransitionalOrBusyProviderSendsNothing)
{
    host.answer("checkVmxPermission", {ok(true)});
    host.answer("startVmx", {ok(true)});
    make();
    for (const char* status : {"STARTING", "STOPPING"}) {
        SCOPED_TRACE(status);
        provider->onStatusEvent(QString::fromLatin1(status));
        const std::size_t before = host.calls().size();
        ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
        settle();
        // Not even the permission may be asked for: the status is looked at before the first call
        // to the host.
        EXPECT_TRUE(callsSince(before).empty());
        EXPECT_FALSE(provider->canToggle());
    }
    // A toggle already under way: the second one sends nothing of its own.
    provider->onStatusEvent(QStringLiteral("STOPPED"));
    const std::size_t before = host.calls().size();
    startToggle(kConfig, &view);
    // The status is STOPPED here, so only the running toggle can hold this one back. It has to end
    // at once and leave the first one undisturbed, which the list below shows with one permission
    // check and one start.
    ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    settle();
    EXPECT_EQ(callsSince(before), (std::vector<std::string> {"checkVmxPermission", "startVmx"}));
}

TEST_F(VmxProviderTest, StopsWithoutMessages)
{
    struct Case {
        const char* name;
        MethodResponse stop;
        // The load after the toggle has ended. An accepted stop keeps it on, a refused one takes
        // it off at once since no status events would follow.
        bool loading;
    };
    const Case cases[] = {
        // The status events that follow end the load.
        {"stopped", ok(true), true},
        {"refused", failure("STOP_FAILED"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        provider->onStatusEvent(QStringLiteral("STARTED"));
        host.answer("stopVmx", {c.stop});
        snackBars.clear();
        ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
        EXPECT_EQ(provider->isLoading(), c.loading);
        // The answer to the stop changes no status, not even when the host accepts. The tunnel
        // counts as STARTED until an event says otherwise.
        EXPECT_EQ(provider->status(), "STARTED");
        EXPECT_TRUE(snackBars.empty());
        provider->onStatusEvent(QStringLiteral("STOPPING"));
        provider->onStatusEvent(QStringLiteral("STOPPED"));
        EXPECT_FALSE(provider->isLoading());
        provider.reset();
    }
}

TEST_F(VmxProviderTest, AFailureInsideTheToggleLeavesTheStatusInvalid)
{
    host.answer("checkVmxPermission", {ok(true)});
    make<ThrowingChannel>();
    // The status chooses the call that throws: from STOPPED and INVALID the toggle starts, from
    // STARTED it stops. Both ways must end the same, with the exception turned into a status
    // instead of reaching the caller.
    for (const char* from : {"STOPPED", "STARTED", "INVALID"}) {
        SCOPED_TRACE(from);
        provider->onStatusEvent(QString::fromLatin1(from));
        ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
        EXPECT_EQ(provider->status(), "INVALID");
        EXPECT_FALSE(provider->isLoading());
        // The round from STARTED had a connected period, and the failure must end that as well.
        EXPECT_FALSE(provider->startedAt());
        // An invalid tunnel can be started again.
        EXPECT_TRUE(provider->canToggle());
    }
}

TEST_F(VmxProviderTest, StatusEventsSetTheLoadAndTheConnectedPeriod)
{
    make();
    int notified = 0;
    QObject::connect(provider.get(), &VmxProvider::changed, [&] { ++notified; });
    provider->onStatusEvent(QStringLiteral("STARTING"));
    EXPECT_TRUE(provider->isLoading());
    EXPECT_FALSE(provider->startedAt());

    provider->onStatusEvent(QStringLiteral("STARTED"));
    EXPECT_FALSE(provider->isLoading());
    ASSERT_TRUE(provider->startedAt());
    const auto started = *provider->startedAt();
    // Ten minutes after the connect the rule sets are due for a refresh; this is the timer for it.
    EXPECT_TRUE(clock->hasCallIn(600s));

    // Still the same period.
    clock->advance(10s);
    provider->onStatusEvent(QStringLiteral("STARTED"));
    EXPECT_EQ(provider->startedAt(), started);
    // 600 s less the 10 s gone by. A timer set anew by the repeated event would be due in 600 s,
    // and a host that repeats its status could put the refresh off for good.
    EXPECT_TRUE(clock->hasCallIn(590s));

    provider->onStatusEvent(QStringLiteral("STOPPING"));
    EXPECT_TRUE(provider->isLoading());
    EXPECT_FALSE(provider->startedAt());
    // STOPPING already ends the period and takes the timer with it, without waiting for STOPPED.
    EXPECT_FALSE(clock->hasCallIn(590s));
    // One notification for each of the four events, the repeated STARTED included.
    EXPECT_EQ(notified, 4);
}

TEST_F(VmxProviderTest, APollAnswerIsDroppedOnlyWhenSomethingHappenedMeanwhile)
{
    struct Case {
        const char* name;
        const char* before; // the status event before the poll; none: as made
        const char* answer;
        // Runs after the poll has been sent and before its answer is handled; null where nothing
        // happens in between.
        std::function<void(VmxProviderTest&)> meanwhile;
        const char* status;
        bool loading;
    };
    const std::vector<Case> cases = {
        {"a plain answer is applied", nullptr, "STARTED", nullptr, "STARTED", false},
        {"a status event meanwhile wins", nullptr, "STARTED",
            [](VmxProviderTest& t) { t.provider->onStatusEvent(QStringLiteral("STOPPING")); }, "STOPPING", true},
        // The event that ended "STARTING" was lost: the poll settles it.
        {"a transitional status is settled", "STARTING", "STARTED", nullptr, "STARTED", false},
        {"a stopping tunnel that stopped", "STOPPING", "STOPPED", nullptr, "STOPPED", false},
        {"a toggle that started meanwhile", nullptr, "STARTED",
            [](VmxProviderTest& t) { t.startToggle(kConfig, nullptr); }, "STOPPED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the permission refused, the toggle of the last row ends at STOPPED without a load.
        // If the status came out as STARTED there, it could only be from the poll's answer, which
        // should have been dropped.
        host.answer("checkVmxPermission", {ok(false)});
        host.answer("requestVmxPermission", {ok(false)});
        make();
        if (c.before)
            provider->onStatusEvent(QString::fromLatin1(c.before));
        host.answer("getVmxStatus", {ok(c.answer)});
        // The task is kept and not awaited yet. A QCoro task runs up to its first wait when it is
        // called, so the poll is already on its way when the next step happens.
        auto poll = provider->refreshStatus();
        if (c.meanwhile)
            c.meanwhile(*this);
        ASSERT_TRUE(runTask(std::move(poll)));
        if (running) {
            ASSERT_TRUE(waitUntil([&] { return done; }));
        }
        running.reset();
        EXPECT_EQ(provider->status(), c.status);
        EXPECT_EQ(provider->isLoading(), c.loading);
        provider.reset();
    }
}

TEST_F(VmxProviderTest, AStartWhoseStatusEventsWereLostIsSettledByThePoll)
{
    // The host starts the tunnel but its events never arrive.
    host.answer("checkVmxPermission", {ok(true)});
    host.answer("startVmx", {ok(true)});
    make();
    ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
    EXPECT_TRUE(provider->isLoading());
    EXPECT_EQ(provider->actionText(nullptr), "Connecting...");
    host.answer("getVmxStatus", {ok("STARTED")});
    // Coming back to the foreground polls the status. With the events lost, this is what ends a
    // load that would otherwise stay on.
    ASSERT_TRUE(runTask(provider->didChangeAppLifecycleState(Qt::ApplicationActive)));
    EXPECT_EQ(provider->status(), "STARTED");
    EXPECT_FALSE(provider->isLoading());
    EXPECT_TRUE(provider->startedAt());
    EXPECT_EQ(provider->actionText(nullptr), "Disconnect");
}

TEST_F(VmxProviderTest, TheRuleSetsAreRefreshedOncePerConnectedPeriod)
{
    struct Case {
        const char* name;
        std::function<void(VmxProviderTest&)> steps;
        int refreshes;
    };
    // Stands for the user coming back to the app. An ASSERT that fails in here leaves only the
    // lambda, so the steps after it still run.
    auto resume = [](VmxProviderTest& t) {
        ASSERT_TRUE(runTask(t.provider->didChangeAppLifecycleState(Qt::ApplicationActive)));
    };
    const std::vector<Case> cases = {
        {"ten minutes in", [](VmxProviderTest& t) { t.clock->advance(600s); }, 1},
        {"not before", [](VmxProviderTest& t) { t.clock->advance(599s); }, 0},
        {"only once", [](VmxProviderTest& t) { t.clock->advance(3600s); }, 1},
        {"not after a disconnect",
            [](VmxProviderTest& t) {
                // 300 s and 600 s make 900 s, well past the ten minutes. A timer that outlived the
                // disconnect would have fired by then.
                t.clock->advance(300s);
                t.provider->onStatusEvent(QStringLiteral("STOPPED"));
                t.host.answer("getVmxStatus", {ok("STOPPED")});
                t.clock->advance(600s);
            },
            0},
        {"once in each period",
            [](VmxProviderTest& t) {
                t.clock->advance(600s);
                t.provider->onStatusEvent(QStringLiteral("STOPPED"));
                t.provider->onStatusEvent(QStringLiteral("STARTED"));
                t.clock->advance(600s);
            },
            2},
        // Eleven minutes in a suspended process: the timer could not fire.
        {"at the first resume after the ten minutes",
            [resume](VmxProviderTest& t) {
                // jump() moves the time without running what came due, unlike advance(). The first
                // resume has to make up for the refresh; the second resume and the timer that
                // fires late must not add another.
                t.clock->jump(660s);
                resume(t);
                resume(t);
                t.clock->advance(3600s);
            },
            1},
        {"a resume before the ten minutes leaves it to the timer",
            [resume](VmxProviderTest& t) {
                // The two halves make up the 600 s. The early resume must neither refresh nor move
                // the timer, and the resume after the timer has fired must find the work done.
                t.clock->jump(300s);
                resume(t);
                EXPECT_EQ(t.ruleSetRefreshes, 0);
                t.clock->advance(300s);
                resume(t);
            },
            1},
        {"other states are not a return",
            [](VmxProviderTest& t) {
                t.clock->jump(660s);
                for (Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationHidden})
                    ASSERT_TRUE(runTask(t.provider->didChangeAppLifecycleState(state)));
            },
            0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruleSetRefreshes = 0;
        make();
        provider->onStatusEvent(QStringLiteral("STARTED"));
        // A resume polls the status, so the host has to go on saying STARTED. Any other answer
        // would end the connected period in the middle of a case.
        host.answer("getVmxStatus", {ok("STARTED")});
        c.steps(*this);
        EXPECT_EQ(ruleSetRefreshes, c.refreshes);
        provider.reset();
    }
}

TEST_F(VmxProviderTest, APollThatFindsTheTunnelUpStartsAConnectedPeriod)
{
    // Set before make(), so the provider's own first poll finds the tunnel up and no status event
    // is needed to begin the period.
    host.answer("getVmxStatus", {ok("STARTED")});
    make();
    EXPECT_EQ(provider->status(), "STARTED");
    EXPECT_TRUE(provider->startedAt());
    clock->advance(600s);
    EXPECT_EQ(ruleSetRefreshes, 1);
    EXPECT_TRUE(provider->ruleSetRefreshDone());
}

TEST_F(VmxProviderTest, TextsAndColoursFollowTheStatus)
{
    // Refusals on both ways, start and stop: each toggle below ends without changing the status
    // and without leaving a load behind for the next row.
    host.answer("checkVmxPermission", {ok(false)});
    host.answer("requestVmxPermission", {ok(false)});
    host.answer("stopVmx", {ok(false)});
    struct Case {
        const char* status;
        bool loading;
        const char* action;
        const char* state;
        QRgb colour;
    };
    const Case cases[] = {
        {"STOPPED", false, "Connect", "Disconnected", 0xFFF44336},
        {"STOPPED", true, "Connecting...", "Disconnected", 0xFFF44336},
        {"INVALID", false, "Connect", "Disconnected", 0xFFF44336},
        {"INVALID", true, "Connecting...", "Disconnected", 0xFFF44336},
        {"STARTING", true, "Connecting...", "Connecting...", 0xFFFF9800},
        {"STARTED", false, "Disconnect", "Connected", 0xFF4CAF50},
        {"STARTED", true, "Disconnecting...", "Connected", 0xFF4CAF50},
        {"STOPPING", true, "Disconnecting...", "Disconnecting...", 0xFFFF9800},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.loading ? " loading" : ""));
        provider->onStatusEvent(QString::fromLatin1(c.status));
        // A toggle under way holds the load until the host answers.
        std::optional<QCoro::Task<>> toggle;
        // In STARTING and STOPPING the load comes from the status itself and a toggle is not
        // possible. The other loading rows need a toggle that waits for the host, and the checks
        // below run before its answer is handled.
        if (c.loading && provider->canToggle())
            toggle.emplace(provider->toggleVmx(&view, kConfig));
        EXPECT_EQ(provider->isLoading(), c.loading);
        // The action speaks of the toggle and the state of the tunnel, so they may differ: a stop
        // under way from STARTED reads "Disconnecting..." next to "Connected".
        EXPECT_EQ(provider->actionText(&view), QString::fromLatin1(c.action));
        EXPECT_EQ(provider->stateText(&view), QString::fromLatin1(c.state));
        EXPECT_EQ(provider->statusColor(), QColor::fromRgba(c.colour));
        if (toggle) {
            ASSERT_TRUE(runTask(std::move(*toggle)));
        }
    }
    // In the language of the view.
    quorval::LocalizationScope scope;
    scope.setLocaleName(QStringLiteral("de"));
    // A child item of the scope, since the language is looked up from the view that is passed in.
    QQuickItem german(&scope);
    provider->onStatusEvent(QStringLiteral("STARTED"));
    ASSERT_TRUE(scope.messages());
    EXPECT_EQ(provider->stateText(&german), scope.messages()->connected());
    EXPECT_EQ(provider->actionText(&german), scope.messages()->disconnectButton());
    // Keeps the two comparisons above from passing with English on both sides.
    EXPECT_NE(provider->stateText(&german), "Connected");
}

TEST_F(VmxProviderTest, TheRouteModeSwitchesOnlyWhileConnected)
{
    host.answer("selectOutbound", {ok(true)});
    make();
    const std::size_t before = host.calls().size();
    EXPECT_FALSE(runTask(provider->switchRouteMode(true)).value());
    EXPECT_TRUE(callsSince(before).empty());

    provider->onStatusEvent(QStringLiteral("STARTED"));
    EXPECT_TRUE(runTask(provider->switchRouteMode(true)).value());
    EXPECT_TRUE(runTask(provider->switchRouteMode(false)).value());
    const auto calls = host.received();
    ASSERT_GE(calls.size(), 2u);
    // A key that is missing gives an empty value, so the comparison fails with a readable message
    // instead of the test reading through a null pointer. The arguments themselves must be a map.
    auto argument = [](const engine::MethodCall& call, const char* key) {
        const engine::EncodableValue* value = call.arguments.getIf<engine::EncodableMap>()->find(key);
        return value ? *value : engine::EncodableValue();
    };
    // The calls are recorded in order: the last but one belongs to switchRouteMode(true), the last
    // to switchRouteMode(false). True selects "Proxy" in the group "DomesticSplit", false selects
    // "direct-out".
    const auto& global = calls[calls.size() - 2];
    const auto& split = calls.back();
    EXPECT_EQ(global.method, "selectOutbound");
    EXPECT_EQ(argument(global, "groupTag"), EncodableValue("DomesticSplit"));
    EXPECT_EQ(argument(global, "outboundTag"), EncodableValue("Proxy"));
    EXPECT_EQ(argument(split, "outboundTag"), EncodableValue("direct-out"));
}

TEST_F(VmxProviderTest, ADisposedProviderDoesNothingMore)
{
    host.answer("checkVmxPermission", {ok(true)});
    host.answer("startVmx", {ok(true)});
    make();
    provider->onStatusEvent(QStringLiteral("STARTED"));
    // The refresh timer of the connected period, there so that dispose() has something to cancel.
    ASSERT_GT(clock->pending(), 0);
    int notified = 0;
    QObject::connect(provider.get(), &VmxProvider::changed, [&] { ++notified; });
    // A poll on its way when the provider goes.
    host.answer("getVmxStatus", {ok("STOPPED")});
    auto poll = provider->refreshStatus();

    provider->dispose();
    EXPECT_TRUE(provider->isDisposed());
    EXPECT_EQ(clock->pending(), 0);
    EXPECT_TRUE(channel->isClosed());
    ASSERT_TRUE(runTask(std::move(poll)));
    provider->onStatusEvent(QStringLiteral("STOPPED"));
    const std::size_t before = host.calls().size();
    ASSERT_TRUE(runTask(provider->toggleVmx(&view, kConfig)));
    EXPECT_FALSE(runTask(provider->switchRouteMode(true)).value());
    settle();
    EXPECT_TRUE(callsSince(before).empty());
    // Both the poll's answer and the event said STOPPED. The status stays as it was at the
    // disposal, because neither may reach a provider that is gone for its listeners.
    EXPECT_EQ(provider->status(), "STARTED");
    // Counted from before dispose(), so the disposal itself must not notify either.
    EXPECT_EQ(notified, 0);
}
