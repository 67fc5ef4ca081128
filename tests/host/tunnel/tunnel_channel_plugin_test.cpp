// The core and status channels end to end: the app's side of a messenger
// link on the test's (GUI) thread, the real plug-in on a platform thread,
// and the stand-in core underneath.

#include "temp_config_home.h"
#include "tunnel_channel_plugin.h"

#include "elevation.h"
#include "log_file.h"

#include "channels/platform_thread.h"

#include <tarnox.h>

#include "support/test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

using Statuses = std::vector<std::string>;

// Carries a credential, which must never reach a log line.
const std::string kConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["JP"]},)"
      R"({"type":"vless","tag":"JP","uuid":"s3cret-credential-7f1c"},{"type":"direct","tag":"direct-out"}],)"
      R"("route":{"final":"Proxy"}})";

EncodableValue startArguments(const std::string& config)
{
    return EncodableMap {{"config", config}};
}

// Callers that check openServices compare it with a snapshot taken earlier in the same test rather
// than with zero.
TarnoxStandinStats coreStats()
{
    TarnoxStandinStats stats {};
    TarnoxStandinGetStats(&stats);
    return stats;
}

std::string logFile()
{
    return tunnel_test::readLogFile();
}

// Keeps each event twice: raw for checks of its exact shape, and as a status text for checks of
// the order. An event without a string under "data" becomes "<malformed>", so it breaks an order
// comparison instead of vanishing from it.
struct StatusEvents {
    Statuses statuses;
    std::vector<EncodableValue> raw;
    int errors = 0;

    // The callbacks capture this, so the object has to stay where it is for as long as events can
    // still arrive.
    engine::StreamListener listener()
    {
        return {[this](const EncodableValue& event) {
                    raw.push_back(event);
                    const auto* map = event.getIf<EncodableMap>();
                    const EncodableValue* data = map ? map->find("data") : nullptr;
                    const auto* text = data ? data->getIf<std::string>() : nullptr;
                    statuses.push_back(text ? *text : "<malformed>");
                },
            [this](const engine::StreamError&) { ++errors; }, [] {}};
    }
};

class TunnelChannelPluginTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the link and the platform thread outlive the
    // channels built on the link. TearDown has already removed the plug-in by then.
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<TunnelChannelPlugin> plugin = std::make_unique<TunnelChannelPlugin>();
    engine::MethodChannel core {link.appSide(), TunnelChannelPlugin::kCoreChannel};
    engine::EventChannel status {link.appSide(), TunnelChannelPlugin::kStatusChannel};
    StatusEvents events;

    void SetUp() override
    {
        ::unsetenv("TARNOX_STANDIN_FAULT");
        plugin->RegisterChannels(link.platformSide(), platform.runner());
    }

    // The fault is cleared first, so that one left by a test, such as close=fail, reaches neither
    // this shutdown nor the next test. The plug-in may already be null, because two tests reset it
    // themselves.
    void TearDown() override
    {
        ::unsetenv("TARNOX_STANDIN_FAULT");
        if (plugin)
            plugin->Shutdown();
        plugin.reset();
    }

    // Waits for the first status, so a start sent afterwards can't overtake it and the expected
    // lists can begin with STOPPED. A failed ASSERT here leaves only this helper; the test itself
    // goes on.
    void listen()
    {
        status.listen({}, events.listener());
        ASSERT_TRUE(waitUntil([&] { return !events.statuses.empty(); }));
    }

    // Blocks until the reply arrives or the time runs out. A timeout is recorded as a failure but
    // still returns a response, with the code TEST_TIMEOUT, so callers can read the result without
    // checking for a missing one.
    MethodResponse call(
        const std::string& method, const EncodableValue& arguments = {}, std::chrono::milliseconds timeout = 10s)
    {
        auto response = testing_support::runTask(core.call(method, arguments), timeout);
        EXPECT_TRUE(response.has_value()) << "no reply to " << method;
        return response.value_or(MethodResponse::error("TEST_TIMEOUT"));
    }

    // Sends without waiting; the answer lands in the returned slot.
    std::shared_ptr<std::optional<MethodResponse>> send(const std::string& method, const EncodableValue& arguments = {})
    {
        // The callback shares ownership of the slot, so a reply that comes after the test has
        // dropped its copy still writes to live memory. An empty optional means that no reply has
        // come yet.
        auto slot = std::make_shared<std::optional<MethodResponse>>();
        core.invokeMethod(method, arguments, [slot](MethodResponse response) { *slot = std::move(response); });
        return slot;
    }

    // Waits for at least the expected number of events, then compares the whole list. Surplus
    // events that have arrived by then make it false; one that arrives later goes unseen.
    bool statusesAre(const Statuses& expected, std::chrono::milliseconds timeout = 5s)
    {
        return waitUntil([&] { return events.statuses.size() >= expected.size(); }, timeout)
            && events.statuses == expected;
    }
};

// The ASSERT ends this helper before the fields of a successful response are compared, but the
// calling test continues.
void expectError(const MethodResponse& response, const std::string& code, const std::string& message)
{
    ASSERT_TRUE(response.isError()) << code;
    EXPECT_EQ(response.code, code);
    EXPECT_EQ(response.message, message);
    EXPECT_TRUE(response.details.isNull());
}

} // namespace

TEST_F(TunnelChannelPluginTest, ListenerReceivesTheCurrentStatusFirst)
{
    listen();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !events.raw.empty(); }));
    // Exactly one event: subscribing reports the present state once and replays nothing else.
    ASSERT_EQ(events.raw.size(), 1u);
    EXPECT_EQ(events.raw[0], EncodableValue(EncodableMap {{"type", "status"}, {"data", "STOPPED"}}));
    EXPECT_EQ(events.errors, 0);

    // A later listener gets the status as it is now.
    ASSERT_TRUE(call("startVmx", startArguments(kConfig)).isSuccess());
    engine::EventChannel second(link.appSide(), TunnelChannelPlugin::kStatusChannel);
    StatusEvents late;
    second.listen({}, late.listener());
    ASSERT_TRUE(waitUntil([&] { return !late.statuses.empty(); }));
    // The new listener begins at STARTED; the STOPPED and STARTING that went before are not
    // replayed to it.
    EXPECT_EQ(late.statuses.front(), "STARTED");
}

TEST_F(TunnelChannelPluginTest, StartArgumentsAreChecked)
{
    listen();
    struct Case {
        const char* name;
        EncodableValue arguments;
        std::string code;
        std::string message;
    };
    // INVALID_ARGS means the argument as a whole is not a map, INVALID_CONFIG that the map has no
    // usable "config". A missing key and a null value differ: the first answers "is required", the
    // second "must be a string".
    const std::vector<Case> cases = {
        {"no arguments", EncodableValue(), "INVALID_ARGS", "Arguments must be a map"},
        {"a list", EncodableList {EncodableValue(kConfig)}, "INVALID_ARGS", "Arguments must be a map"},
        {"a text", EncodableValue(kConfig), "INVALID_ARGS", "Arguments must be a map"},
        {"empty map", EncodableMap {}, "INVALID_CONFIG", "Configuration is required"},
        {"other key", EncodableMap {{"configuration", kConfig}}, "INVALID_CONFIG", "Configuration is required"},
        {"number", EncodableMap {{"config", std::int32_t {42}}}, "INVALID_CONFIG", "Configuration must be a string"},
        {"null", EncodableMap {{"config", EncodableValue()}}, "INVALID_CONFIG", "Configuration must be a string"},
        {"bytes", EncodableMap {{"config", engine::EncodableBytes {'{', '}'}}}, "INVALID_CONFIG",
            "Configuration must be a string"},
    };
    for (const Case& c : cases) {
        // The checks sit in a shared helper, so without the trace a failure would not say which
        // row caused it.
        SCOPED_TRACE(c.name);
        expectError(call("startVmx", c.arguments), c.code, c.message);
    }
    EXPECT_EQ(events.statuses, Statuses {"STOPPED"}) << "refused arguments change nothing";
}

TEST_F(TunnelChannelPluginTest, StartThenStopReportsEveryStatusInOrder)
{
    listen();
    // The capture works on the process's standard output as a whole, so lines printed from the
    // platform thread land in it too. It has to begin before the start and end after the stop's
    // reply to hold both messages.
    testing::internal::CaptureStdout();
    const MethodResponse started = call("startVmx", startArguments(kConfig));
    // The reply leaves after the events it caused.
    EXPECT_EQ(events.statuses, (Statuses {"STOPPED", "STARTING", "STARTED"}));
    ASSERT_TRUE(started.isSuccess());
    EXPECT_EQ(started.value, EncodableValue(true));
    EXPECT_EQ(call("getVmxStatus").value, EncodableValue("STARTED"));

    const MethodResponse stopped = call("stopVmx");
    EXPECT_EQ(events.statuses, (Statuses {"STOPPED", "STARTING", "STARTED", "STOPPING", "STOPPED"}));
    ASSERT_TRUE(stopped.isSuccess());
    EXPECT_EQ(stopped.value, EncodableValue(true));
    EXPECT_EQ(call("getVmxStatus").value, EncodableValue("STOPPED"));

    const std::string console = testing::internal::GetCapturedStdout();
    // The console line gives only the length of the configuration. Its text holds the uuid from
    // kConfig, which the checks below look for in both the console and the log file.
    EXPECT_NE(console.find("Starting Windows service with config (length: " + std::to_string(kConfig.size()) + ")\n"),
        std::string::npos)
        << console;
    EXPECT_NE(console.find("Stopping Windows service\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("s3cret-credential"), std::string::npos);
    EXPECT_EQ(logFile().find("s3cret-credential"), std::string::npos);
}

TEST_F(TunnelChannelPluginTest, RepeatedCyclesKeepTheOrder)
{
    listen();
    // The initial STOPPED comes once and each round adds four entries, so 15 rounds give 1 + 15 *
    // 4 = 61 statuses. The list is compared as a whole, so a lost, doubled or swapped event in any
    // round fails the test.
    Statuses expected = {"STOPPED"};
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(call("startVmx", startArguments(kConfig)).isSuccess());
        ASSERT_TRUE(call("stopVmx").isSuccess());
        expected.insert(expected.end(), {"STARTING", "STARTED", "STOPPING", "STOPPED"});
    }
    EXPECT_TRUE(statusesAre(expected));
}

TEST_F(TunnelChannelPluginTest, StopWhileStoppedAnswersTrueWithoutAnEvent)
{
    listen();
    testing::internal::CaptureStdout();
    const MethodResponse response = call("stopVmx");
    // No output means that the "Stopping Windows service" line is printed only when there is
    // something to stop.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(response.isSuccess());
    EXPECT_EQ(response.value, EncodableValue(true));
    // Gives a stray event time to arrive; comparing at once would pass even if one were on its
    // way.
    testing_support::spin(50ms);
    EXPECT_EQ(events.statuses, Statuses {"STOPPED"});
}

TEST_F(TunnelChannelPluginTest, FailedStartsAnswerStartFailed)
{
    listen();
    struct Case {
        const char* name;
        const char* fault;
        std::string config;
    };
    const std::vector<Case> cases = {
        {"refused configuration", "", R"({"outbounds":[{"tag":"Proxy","detour":"nowhere-91"}]})"},
        {"creation fails", "create=fail", kConfig},
        {"core hands out handle 0", "create=zero", kConfig},
        {"start fails", "start=fail", kConfig},
        {"delayed start fails", "start=delay:300+fail", kConfig},
        {"local rule-set file missing", "",
            R"({"outbounds":[{"tag":"direct-out"}],"route":{"rule_set":[{"tag":"geosite-x","type":"local",)"
            R"("path":"rules/absent.srs"}]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("TARNOX_STANDIN_FAULT", c.fault, 1);
        // Drops the events of the row before, so that each row's list begins at its own STARTING.
        events.statuses.clear();
        // The count has to return to this value, which shows that a service created before the
        // start failed was closed again.
        const auto openBefore = coreStats().openServices;
        expectError(call("startVmx", startArguments(c.config)), "START_FAILED", "Failed to start service");
        EXPECT_EQ(events.statuses, (Statuses {"STARTING", "STOPPED"}));
        EXPECT_EQ(call("getVmxStatus").value, EncodableValue("STOPPED"));
        EXPECT_EQ(coreStats().openServices, openBefore);
    }
    // All six rows give the app the same reply, so the log is where the causes can be told apart.
    const std::string file = logFile();
    EXPECT_NE(file.find("Failed to create service: decode config: outbounds[0]: outbound not found: nowhere-91"),
        std::string::npos);
    EXPECT_NE(file.find("Failed to create service: Unknown error"), std::string::npos);
    EXPECT_NE(file.find("Failed to start service: initialize rule-set[geosite-x]: open "), std::string::npos);

    // A failed start leaves the way clear for the next one.
    ::unsetenv("TARNOX_STANDIN_FAULT");
    EXPECT_TRUE(call("startVmx", startArguments(kConfig)).isSuccess());
}

TEST_F(TunnelChannelPluginTest, PortInUseIsAStartFailure)
{
    // This socket occupies a port for the test. The address starts zeroed, so bind is asked for
    // port 0 and the system picks a free one, which getsockname then reads back.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // sin_port is in network byte order, while the configuration needs the ordinary decimal
    // number.
    const std::string port = std::to_string(ntohs(address.sin_port));

    const std::string config = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen_port":)" + port
        + R"(}],"outbounds":[{"tag":"direct-out"}]})";
    // The socket is closed only after this reply, since closing it earlier would free the port and
    // let the start succeed.
    expectError(call("startVmx", startArguments(config)), "START_FAILED", "Failed to start service");
    ::close(fd);
    EXPECT_NE(logFile().find("listen tcp 127.0.0.1:" + port + ": bind: address already in use"), std::string::npos);
}

TEST_F(TunnelChannelPluginTest, LocalRuleSetsResolveAgainstTheBaseFolder)
{
    // Asked for first because the call creates the folder if it is missing. An ofstream makes no
    // directories, so the write below would otherwise fail without a word.
    const MethodResponse folder = call("getRuleSetDir");
    ASSERT_TRUE(folder.isSuccess());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the start reads it.
    std::ofstream(tunnel_test::baseFolder() / "rules" / "geoip-cn.srs", std::ios::binary) << "SRS\x01rules";
    // The path is relative, and the file exists only under the base folder, so success depends on
    // where the path is resolved from.
    const std::string config = R"({"outbounds":[{"tag":"direct-out"}],"route":{"rule_set":[)"
                               R"({"tag":"geoip-cn","type":"local","path":"rules/geoip-cn.srs"}]}})";
    EXPECT_TRUE(call("startVmx", startArguments(config)).isSuccess());
}

TEST_F(TunnelChannelPluginTest, StatusQueryDuringALongStartWaitsOffTheGuiThread)
{
    listen();
    ::setenv("TARNOX_STANDIN_FAULT", "start=delay:1500", 1);
    // Counts timer ticks on the GUI thread as proof that its loop still runs. At 10 ms a tick, the
    // five ticks wanted below take about 50 ms, far less than the 1500 ms start.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    auto start = send("startVmx", startArguments(kConfig));
    // Two events are STOPPED and STARTING. Waiting for them makes sure the start is under way
    // before the next calls are sent.
    ASSERT_TRUE(waitUntil([&] { return events.statuses.size() >= 2; }));
    ASSERT_EQ(events.statuses.back(), "STARTING");

    auto statusReply = send("getVmxStatus");
    auto secondStart = send("startVmx", startArguments(kConfig));
    // Ticks from before this point don't count. The wait that follows also ends on an early reply,
    // so that case fails at the next check instead of running into the timeout.
    const int ticksAtSend = ticks;
    // The window's loop goes on while the platform thread waits for the
    // service mutex.
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksAtSend + 5 || statusReply->has_value(); }));
    EXPECT_FALSE(statusReply->has_value()) << "answered before the start finished";
    EXPECT_GE(ticks, ticksAtSend + 5);

    ASSERT_TRUE(waitUntil([&] { return statusReply->has_value() && secondStart->has_value(); }, 10s));
    EXPECT_EQ((*statusReply)->value, EncodableValue("STARTED"));
    // The second start was sent during the first but is answered after it, so it finds the service
    // running. It adds no events either, as the list below shows.
    expectError(**secondStart, "ALREADY_RUNNING", "Service is already running");
    ASSERT_TRUE(waitUntil([&] { return start->has_value(); }));
    EXPECT_EQ((*start)->value, EncodableValue(true));
    EXPECT_EQ(events.statuses, (Statuses {"STOPPED", "STARTING", "STARTED"}));

    // While started, too.
    expectError(call("startVmx", startArguments(kConfig)), "ALREADY_RUNNING", "Service is already running");
}

TEST_F(TunnelChannelPluginTest, TwoStartsInQuickSuccessionStartOnce)
{
    auto first = send("startVmx", startArguments(kConfig));
    auto second = send("startVmx", startArguments(kConfig));
    ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value(); }));
    // Which of the two wins is left open: the test asks for exactly one success, then looks at the
    // other reply for the refusal.
    const int successes = int((*first)->isSuccess()) + int((*second)->isSuccess());
    EXPECT_EQ(successes, 1);
    const MethodResponse& loser = (*first)->isSuccess() ? **second : **first;
    EXPECT_TRUE(loser.code == "ALREADY_RUNNING" || loser.code == "START_FAILED") << loser.code;
    EXPECT_EQ(call("getVmxStatus").value, EncodableValue("STARTED"));
}

TEST_F(TunnelChannelPluginTest, FailedStopAnswersStopFailedAndEndsStopped)
{
    listen();
    ASSERT_TRUE(call("startVmx", startArguments(kConfig)).isSuccess());
    ::setenv("TARNOX_STANDIN_FAULT", "close=fail", 1);
    // The fault is set after the start, so only the close fails. The app gets an error, yet the
    // status still passes through STOPPING to STOPPED.
    expectError(call("stopVmx"), "STOP_FAILED", "Failed to stop service");
    EXPECT_EQ(events.statuses, (Statuses {"STOPPED", "STARTING", "STARTED", "STOPPING", "STOPPED"}));
    EXPECT_EQ(call("getVmxStatus").value, EncodableValue("STOPPED"));
}

TEST_F(TunnelChannelPluginTest, UnknownMethodsAreNotImplemented)
{
    EXPECT_TRUE(call("selectOutbound", EncodableMap {{"groupTag", "Proxy"}, {"outboundTag", "JP"}}).isNotImplemented());
    // Method names are case-sensitive: this differs from startVmx only in its last two letters.
    EXPECT_TRUE(call("startVMX").isNotImplemented());
}

TEST_F(TunnelChannelPluginTest, PathsAreTheBaseFolderEntries)
{
    // Removed so that the directory check further down proves the call created it, not an earlier
    // test.
    std::filesystem::remove_all(tunnel_test::baseFolder() / "rules");

    const MethodResponse log = call("getLogFilePath");
    ASSERT_TRUE(log.isSuccess());
    EXPECT_EQ(log.value, EncodableValue((tunnel_test::baseFolder() / "debug.log").string()));
    EXPECT_TRUE(IsLogFileInitialized());
    EXPECT_NE(logFile().find("] Log file initialized\n"), std::string::npos);

    const MethodResponse rules = call("getRuleSetDir");
    ASSERT_TRUE(rules.isSuccess());
    EXPECT_EQ(rules.value, EncodableValue((tunnel_test::baseFolder() / "rules").string()));
    EXPECT_TRUE(std::filesystem::is_directory(tunnel_test::baseFolder() / "rules")) << "a missing folder is created";

    // A base folder others may write to is no place for either: no path at
    // all, never a relative one that names a file wherever the host started.
    namespace fs = std::filesystem;
    // perms::all is 0777, which lets group and others write; owner_all below is 0700. The mode is
    // put back before the assertions, because a failed ASSERT returns at once and later tests in
    // this process use the same folder.
    fs::permissions(tunnel_test::baseFolder(), fs::perms::all);
    const MethodResponse noLog = call("getLogFilePath");
    const MethodResponse noRules = call("getRuleSetDir");
    fs::permissions(tunnel_test::baseFolder(), fs::perms::owner_all);
    ASSERT_TRUE(noLog.isSuccess());
    // The refusal is a successful reply with a null value, not an error, so callers have to check
    // for null.
    EXPECT_EQ(noLog.value, EncodableValue());
    ASSERT_TRUE(noRules.isSuccess());
    EXPECT_EQ(noRules.value, EncodableValue());
}

TEST_F(TunnelChannelPluginTest, PermissionMethodsAnswerBooleans)
{
    testing::internal::CaptureStdout();
    const MethodResponse admin = call("checkVmxPermission");
    const MethodResponse uac = call("isUACEnabled");
    const MethodResponse request = call("requestVmxPermission");
    const std::string console = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(admin.isSuccess());
    // The expected value is computed in the test process itself, so the test holds for root and
    // for ordinary users alike.
    EXPECT_EQ(admin.value, EncodableValue(IsRunningAsAdmin()));
    EXPECT_NE(
        console.find(std::string("Check permission - Running as admin: ") + (IsRunningAsAdmin() ? "Yes" : "No") + "\n"),
        std::string::npos)
        << console;
    ASSERT_TRUE(uac.isSuccess());
    EXPECT_EQ(uac.value, EncodableValue(IsUACEnabled()));
    ASSERT_TRUE(request.isSuccess());
    // Only the type is checked: getIf gives a non-null pointer for a bool, whether it is true or
    // false.
    EXPECT_TRUE(request.value.getIf<bool>());
    EXPECT_NE(console.find("Request permission called\n"), std::string::npos);
}

TEST_F(TunnelChannelPluginTest, ShutdownDuringAStartStopsTheTunnelAndTellsTheApp)
{
    listen();
    const auto openBefore = coreStats().openServices;
    ::setenv("TARNOX_STANDIN_FAULT", "start=delay:400", 1);
    auto start = send("startVmx", startArguments(kConfig));
    // Waits for STARTING so that the shutdown falls inside the 400 ms start and not before it.
    ASSERT_TRUE(waitUntil([&] { return events.statuses.size() >= 2; }));

    plugin->Shutdown();
    // Checked without waiting, so Shutdown has to see the start through and close the service
    // before it returns. The events need the test's loop to run, hence the wait in the next check.
    EXPECT_EQ(coreStats().openServices, openBefore);
    EXPECT_TRUE(statusesAre({"STOPPED", "STARTING", "STARTED", "STOPPING", "STOPPED"}));

    // The channels are gone with it.
    EXPECT_TRUE(call("getVmxStatus").isNotImplemented());
    plugin.reset();
    // Runs the loop a little longer so that anything still queued is delivered while the plug-in
    // is gone.
    testing_support::spin(50ms);
}

TEST_F(TunnelChannelPluginTest, PluginDestroyedWhileAStartRunsLeavesNothingOpen)
{
    const auto openBefore = coreStats().openServices;
    ::setenv("TARNOX_STANDIN_FAULT", "start=delay:300", 1);
    listen();
    auto start = send("startVmx", startArguments(kConfig));
    ASSERT_TRUE(waitUntil([&] { return events.statuses.size() >= 2; }));
    // No Shutdown call comes first, so the destructor alone has to finish the running start and
    // close the service before it returns.
    plugin.reset();
    EXPECT_EQ(coreStats().openServices, openBefore);
}

TEST_F(TunnelChannelPluginTest, EveryCoreTextIsFreedOnceAcrossTheChannel)
{
    ::setenv("TARNOX_STANDIN_FAULT", "start=fail", 1);
    call("startVmx", startArguments(kConfig));
    ::setenv("TARNOX_STANDIN_FAULT", "create=fail", 1);
    call("startVmx", startArguments(kConfig));
    ::setenv("TARNOX_STANDIN_FAULT", "close=fail", 1);
    // This start is meant to succeed, because the fault touches only the close; a stop with
    // nothing running would never reach it.
    call("startVmx", startArguments(kConfig));
    call("stopVmx");
    ::unsetenv("TARNOX_STANDIN_FAULT");

    const TarnoxStandinStats stats = coreStats();
    // One error text for each of the three faults gives the lower bound of 3. Equal counts rule
    // out a leak, and zero invalid frees rules out a leak hidden by a double free.
    EXPECT_GE(stats.stringsReturned, 3);
    EXPECT_EQ(stats.stringsFreed, stats.stringsReturned);
    EXPECT_EQ(stats.invalidFrees, 0);
}
