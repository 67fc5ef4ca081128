// Start/stop cycles of the tunnel as the app drives them, under the
// sanitizers: every reply must come, every status must arrive in order, and
// at the end nothing may be left open, unfreed or leaked.
//   tunnel_soak [cycles]

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "channels/platform_thread.h"
#include "tunnel_channel_plugin.h"

#include <tarnox.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

// Longest wait for one reply or for one batch of status events, in milliseconds. Reaching it is
// reported as a stuck tunnel, not as a wrong answer.
constexpr int kReplyTimeoutMs = 15000;
// Every this many cycles a refused configuration takes the failure path.
constexpr int kFailureEvery = 50;

// Listen port 0 asks for a free port, so successive cycles do not depend on one fixed number being
// available.
const std::string kConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["JP"]},{"type":"vless","tag":"JP"},)"
      R"({"type":"direct","tag":"direct-out"}],"route":{"final":"Proxy"}})";
// The detour names a tag that no outbound in the list carries, which is what gets this
// configuration refused.
const std::string kRefusedConfig = R"({"outbounds":[{"tag":"Proxy","detour":"missing"}]})";

// Pumps this thread's events between checks, so callbacks queued for it can run and make the
// condition true. The condition is tested before the deadline, so one that already holds succeeds
// at once.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kReplyTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Turns the asynchronous call into a blocking one. An empty result means that no reply came in
// time; an error reply is still a reply and is returned as such.
std::optional<MethodResponse> call(
    engine::MethodChannel& channel, const std::string& method, const EncodableValue& arguments = {})
{
    // The callback shares ownership of the slot, so a reply that arrives after the timeout still
    // has valid storage to write to.
    auto reply = std::make_shared<std::optional<MethodResponse>>();
    channel.invokeMethod(method, arguments, [reply](MethodResponse response) { *reply = std::move(response); });
    if (!waitFor([&] { return reply->has_value(); }))
        return std::nullopt;
    return *reply;
}

// Returns the exit status 1, so a caller can report and leave in one statement.
int fail(const std::string& why)
{
    std::fprintf(stderr, "tunnel-soak: FAILED: %s\n", why.c_str());
    return 1;
}

int soak(int cycles)
{
    engine::MessengerLink link;
    engine::PlatformThread platform;
    auto plugin = std::make_unique<TunnelChannelPlugin>();
    plugin->RegisterChannels(link.platformSide(), platform.runner());
    engine::MethodChannel core(link.appSide(), TunnelChannelPlugin::kCoreChannel);
    engine::EventChannel status(link.appSide(), TunnelChannelPlugin::kStatusChannel);

    std::vector<std::string> statuses;
    status.listen({},
        {[&statuses](const EncodableValue& event) {
             // An event of an unexpected shape is recorded as "<malformed>" rather than dropped,
             // so the comparison with the expected list fails on it.
             const auto* map = event.getIf<EncodableMap>();
             const EncodableValue* data = map ? map->find("data") : nullptr;
             const auto* text = data ? data->getIf<std::string>() : nullptr;
             statuses.push_back(text ? *text : "<malformed>");
         },
            {}, {}});
    if (!waitFor([&] { return statuses.size() == 1; }) || statuses[0] != "STOPPED")
        return fail("no initial STOPPED event");

    // The full history expected so far, not just this cycle's part. It holds 5 entries after cycle
    // 1 and 203 after cycle 50: 1 + 50 * 4 + 2.
    std::vector<std::string> expected = {"STOPPED"};
    const EncodableValue start = EncodableMap {{"config", kConfig}};
    const EncodableValue refused = EncodableMap {{"config", kRefusedConfig}};
    // Counting from 1 puts the first refused start in cycle 50; a run of fewer cycles does not
    // reach the failure path.
    for (int i = 1; i <= cycles; ++i) {
        const std::string at = " in cycle " + std::to_string(i);
        if (i % kFailureEvery == 0) {
            auto reply = call(core, "startVmx", refused);
            if (!reply)
                return fail("startVmx of a refused configuration unanswered (stuck)" + at);
            if (!reply->isError() || reply->code != "START_FAILED")
                return fail("refused configuration did not answer START_FAILED" + at);
            // A refused start goes back to STOPPED without passing STARTED. The normal start below
            // then shows that the tunnel is still usable.
            expected.insert(expected.end(), {"STARTING", "STOPPED"});
        }
        auto started = call(core, "startVmx", start);
        if (!started)
            return fail("startVmx unanswered (stuck)" + at);
        if (!started->isSuccess())
            return fail("startVmx answered " + started->code + at);
        auto stopped = call(core, "stopVmx");
        if (!stopped)
            return fail("stopVmx unanswered (stuck)" + at);
        if (!stopped->isSuccess())
            return fail("stopVmx answered " + stopped->code + at);
        expected.insert(expected.end(), {"STARTING", "STARTED", "STOPPING", "STOPPED"});
        // Waits for at least the expected number, so surplus events end the wait too and are
        // caught by the comparison below.
        if (!waitFor([&] { return statuses.size() >= expected.size(); }))
            return fail("status events stuck at " + std::to_string(statuses.size()) + " of "
                + std::to_string(expected.size()) + at);
        if (statuses != expected)
            return fail("status events out of order" + at);
    }

    auto final = call(core, "getVmxStatus");
    if (!final || final->value != EncodableValue("STOPPED"))
        return fail("status after the last cycle is not STOPPED");

    // The listener goes first, then the plugin is shut down and destroyed. The counters are read
    // only after that, since services and texts still held by the plugin would show up as leaks.
    status.cancel();
    plugin->Shutdown();
    plugin.reset();

    TarnoxStandinStats stats {};
    TarnoxStandinGetStats(&stats);
    if (stats.openServices != 0)
        return fail(std::to_string(stats.openServices) + " core service(s) left open");
    if (stats.stringsFreed != stats.stringsReturned || stats.invalidFrees != 0)
        return fail("core texts: " + std::to_string(stats.stringsReturned) + " returned, "
            + std::to_string(stats.stringsFreed) + " freed, " + std::to_string(stats.invalidFrees) + " invalid frees");
    std::printf("tunnel-soak: %d cycles, %zu status events in order, %lld core texts freed, nothing left open\n",
        cycles, statuses.size(), static_cast<long long>(stats.stringsFreed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 here and is refused by the check below.
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (cycles <= 0)
        return fail("cycles must be a positive number");

    // The host's log file and folders in a temp folder, not the user's.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorval-soak-XXXXXX").string();
    // The call replaces the X characters in place, so the string holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        return fail("no temp folder");
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    ::unsetenv("TARNOX_STANDIN_FAULT");

    int result = 0;
    {
        // The inner scope destroys the application object before the temp folder is removed.
        QCoreApplication application(argc, argv);
        result = soak(cycles);
    }
    // With an error code the removal reports failure without throwing, and the soak's own result
    // stands.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
