// One tunnel start/stop cycle: as the app drives it (core channel, plug-in
// on the platform thread, service bridge, stand-in core, log file), and on
// the core's functions alone, to see what the host's layers cost.

#include "channels/method_channel.h"
#include "channels/platform_thread.h"
#include "tunnel_channel_plugin.h"

#include <tarnox.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Both benchmarks start the core with this same text, so the difference between their times comes
// from the layers around the core.
const std::string kConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"]},)"
      R"({"type":"urltest","tag":"auto","outbounds":["JP"]},{"type":"vless","tag":"JP"},)"
      R"({"type":"direct","tag":"direct-out"}],"route":{"rules":[{"outbound":"direct-out"}],"final":"Proxy"}})";

// Turns the asynchronous call into a blocking one by running this thread's event loop until the
// callback has stored a response. The callback writes to a local through a reference, so returning
// before it has run would leave it a dangling target.
engine::MethodResponse callAndWait(
    engine::MethodChannel& channel, const std::string& method, const engine::EncodableValue& arguments = {})
{
    std::optional<engine::MethodResponse> reply;
    channel.invokeMethod(method, arguments, [&reply](engine::MethodResponse response) { reply = std::move(response); });
    while (!reply)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *reply;
}

void BM_CycleThroughChannel(benchmark::State& state)
{
    engine::MessengerLink link;
    engine::PlatformThread platform;
    TunnelChannelPlugin plugin;
    plugin.RegisterChannels(link.platformSide(), platform.runner());
    engine::MethodChannel core(link.appSide(), TunnelChannelPlugin::kCoreChannel);
    const engine::EncodableValue arguments = engine::EncodableMap {{"config", kConfig}};

    for (auto _ : state) {
        if (!callAndWait(core, "startVmx", arguments).isSuccess()) {
            // Leaves by break, not return, so that the plug-in is still shut down below.
            state.SkipWithError("startVmx failed");
            break;
        }
        if (!callAndWait(core, "stopVmx").isSuccess()) {
            state.SkipWithError("stopVmx failed");
            break;
        }
    }
    plugin.Shutdown();
}
BENCHMARK(BM_CycleThroughChannel)->Unit(benchmark::kMicrosecond);

void BM_CycleOnCoreFunctions(benchmark::State& state)
{
    TarnoxOptions options {};
    for (auto _ : state) {
        const std::int64_t handle = NewService(kConfig.c_str(), -1, &options);
        // A handle of 0 or less means that no service was made, and the text then comes from the
        // core's last error. With a positive handle, a non-null text from the start is the
        // failure.
        char* error = handle > 0 ? ServiceStart(handle) : LibtarnoxGetLastError();
        const bool ok = handle > 0 && !error;
        FreeString(error);
        // Closed even after a failed start, since the service exists as soon as the handle is
        // positive.
        if (handle > 0)
            FreeString(ServiceClose(handle));
        if (!ok) {
            state.SkipWithError("the core refused the cycle");
            break;
        }
    }
}
BENCHMARK(BM_CycleOnCoreFunctions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The host's log file and folders go to a temp folder, not the user's.
    std::filesystem::path home;
    // A folder set by the caller is used as it is; home then stays empty and nothing is deleted at
    // the end.
    if (!std::getenv("XDG_CONFIG_HOME")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorval-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern, so afterwards it holds the real path.
        if (::mkdtemp(pattern.data())) {
            home = pattern;
            ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        }
    }
    int result = 0;
    {
        // Lives in its own block so that it is destroyed before the folder is removed.
        QCoreApplication application(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ignored;
    if (!home.empty())
        std::filesystem::remove_all(home, ignored);
    return result;
}
