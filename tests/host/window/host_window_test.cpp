// The main window with a stand-in app module: hidden until the app drew,
// the branding channel, the plug-in's shutdown and the exit watchdog.

#include "branding_channel.h"
#include "host_window.h"
#include "support/test_support.h"

#include "tarnox.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Passes the shutdown call on to a function, so a test can count it or make it hang.
class StubPlugin : public HostChannelPlugin {
public:
    explicit StubPlugin(std::function<void()> onShutdown)
        : onShutdown_(std::move(onShutdown))
    {
    }
    void Shutdown() override { onShutdown_(); }

private:
    std::function<void()> onShutdown_;
};

EngineProject testProject()
{
    EngineProject project;
    project.appModulePath = QStringLiteral(TEST_MODULE_PATH);
    return project;
}

// A configuration the stand-in core accepts; the inbound takes any free port.
const std::string kTunnelConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"direct","tag":"direct-out"}],"route":{"final":"direct-out"}})";

// The count comes from the core itself, so it shows whether a service was really closed and not
// merely what the window believes.
std::int64_t openCoreServices()
{
    TarnoxStandinStats stats {};
    TarnoxStandinGetStats(&stats);
    return stats.openServices;
}

// Starts a tunnel through the window's own core channel, as the app does.
void startTunnel(HostWindow& host)
{
    MethodChannel core(host.viewController()->engine()->appMessenger(), "com.brenmoor.quorval/core");
    auto started = runTask(core.call("startVmx", EncodableMap {{"config", kTunnelConfig}}), std::chrono::seconds(10));
    // A failed assertion here leaves only this helper; the calling test carries on, so it needs
    // checks of its own.
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(started->isSuccess()) << started->code << ": " << started->message.value_or("");
}

} // namespace

// Follows one window through its life: created hidden, shown once the app has drawn, titled over
// the channel, then closed. The hooks replace the plug-in and the process exit, so both can be
// observed from inside the test.
TEST(HostWindow, ShowsAfterTheAppsFirstFrameAndServesTheTitle)
{
    int shutdowns = 0;
    std::atomic<bool> terminated = false;
    HostWindowHooks hooks;
    hooks.makeChannelPlugin = [&](Engine&) { return std::make_unique<StubPlugin>([&] { ++shutdowns; }); };
    // Sets a flag in place of ending the process, which would take the whole test run with it.
    hooks.terminateProcess = [&] { terminated = true; };
    auto host = std::make_unique<HostWindow>(testProject(), hooks);

    ASSERT_TRUE(host->CreateGoldenWindow(InitialTitle(0x0409), {10, 10}, {1165, 720}));
    QQuickWindow* window = host->WindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "hidden until the engine has a frame";
    EXPECT_EQ(window->title(), QStringLiteral("Quorval"));
    // Polls, because the window becomes visible only after a frame has arrived, some time after
    // creation has returned.
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    ASSERT_NE(host->viewController()->view()->root(), nullptr);

    // The app side sets the title; errors come back as the channel's table says.
    MethodChannel branding(host->viewController()->engine()->appMessenger(), kBrandingChannel);
    auto ok = runTask(branding.call("setTitle", EncodableValue("Quorval VPN")));
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->isSuccess());
    EXPECT_TRUE(ok->value.isNull());
    EXPECT_EQ(window->title(), QStringLiteral("Quorval VPN"));
    auto bad = runTask(branding.call("setTitle", EncodableValue(std::int32_t {3})));
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->code, "invalid_title");
    EXPECT_EQ(bad->message, "A title is required");
    // A method the channel does not know is answered as not implemented, which is distinct from
    // the error for a bad title.
    auto other = runTask(branding.call("setIcon", EncodableValue("x")));
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->isNotImplemented());

    // Closing runs BeforeDestroy: the plug-in shuts down, the watchdog is armed.
    window->close();
    // The handle turning null marks the end of the teardown; the shutdown count and the view
    // controller are checked only after that.
    ASSERT_TRUE(waitUntil([&] { return host->WindowHandle() == nullptr; }));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(host->viewController(), nullptr);
    // The host is destroyed well within the watchdog's delay, and that alone must not trigger the
    // exit hook.
    host.reset();
    EXPECT_FALSE(terminated.load()) << "the watchdog waits its 6 s";
}

// When the app module cannot be loaded, creation returns false and the plug-in factory is not
// called, since there is no engine to hand it.
TEST(HostWindow, WindowWithoutAnEngineCannotBeCreated)
{
    EngineProject project;
    project.appModulePath = QStringLiteral("/nonexistent/app.so");
    int plugins = 0;
    HostWindowHooks hooks;
    hooks.makeChannelPlugin = [&](Engine&) {
        ++plugins;
        return std::unique_ptr<HostChannelPlugin>();
    };
    HostWindow host(project, hooks);
    EXPECT_FALSE(host.CreateGoldenWindow(QStringLiteral("Quorval"), {10, 10}, {1165, 720}));
    EXPECT_EQ(plugins, 0);
}

TEST(HostWindow, ClosingTheWindowStopsTheTunnel)
{
    // Points the configuration directory at a temporary one, so the tunnel does not touch the
    // user's files. Declared before the host, it is removed after the host is gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    HostWindowHooks hooks;
    hooks.makeChannelPlugin = MakeTunnelChannelPlugin;
    // Closing arms the watchdog, so the hook is made harmless to keep it from ending the test
    // process.
    hooks.terminateProcess = [] {};
    HostWindow host(testProject(), hooks);
    ASSERT_TRUE(host.CreateGoldenWindow(QStringLiteral("Quorval"), {10, 10}, {1165, 720}));
    ASSERT_TRUE(waitUntil([&] { return host.WindowHandle()->isVisible(); }));
    startTunnel(host);
    EXPECT_EQ(openCoreServices(), 1);

    host.WindowHandle()->close();
    ASSERT_TRUE(waitUntil([&] { return host.WindowHandle() == nullptr; }));
    // The handle is already null here, so the tunnel must have been closed as part of the window's
    // teardown and not some time later.
    EXPECT_EQ(openCoreServices(), 0);
}

// Run in a child process: a started tunnel whose close hangs.
TEST(HostWindow, DISABLED_ChildHangingTunnelClose)
{
    HostWindowHooks hooks;
    hooks.makeChannelPlugin = MakeTunnelChannelPlugin;
    // Exit code 0 is the sign that the watchdog fired; the parent test looks for it.
    hooks.terminateProcess = [] { std::_Exit(0); };
    // Allocated and not freed on purpose: the process ends through _Exit, and a destructor would
    // run into the hanging close.
    static HostWindow* host = new HostWindow(testProject(), hooks);
    ASSERT_TRUE(host->CreateGoldenWindow(QStringLiteral("Quorval"), {10, 10}, {1165, 720}));
    ASSERT_TRUE(waitUntil([&] { return host->WindowHandle()->isVisible(); }));
    startTunnel(*host);
    host->WindowHandle()->close();
    // The condition is never true, so this only keeps events running for up to 30 seconds, far
    // beyond the watchdog's delay.
    waitUntil([] { return false; }, std::chrono::seconds(30));
    // Reached only if nothing ended the process in time; the code differs from 0 so that the
    // parent can tell.
    std::_Exit(3);
}

// Run in a child process: closes the window while the plug-in's shutdown
// hangs, and lets the real watchdog end the process.
TEST(HostWindow, DISABLED_ChildHangingShutdown)
{
    HostWindowHooks hooks;
    hooks.makeChannelPlugin = [](Engine&) {
        // A minute outlasts both the watchdog and the parent's patience, so the shutdown cannot
        // finish by itself and hide a watchdog that failed.
        return std::make_unique<StubPlugin>([] { std::this_thread::sleep_for(std::chrono::minutes(1)); });
    };
    hooks.terminateProcess = [] { std::_Exit(0); };
    static HostWindow* host = new HostWindow(testProject(), hooks);
    ASSERT_TRUE(host->CreateGoldenWindow(QStringLiteral("Quorval"), {10, 10}, {1165, 720}));
    ASSERT_TRUE(waitUntil([&] { return host->WindowHandle()->isVisible(); }));
    host->WindowHandle()->close();
    waitUntil([] { return false; }, std::chrono::seconds(30));
    std::_Exit(3); // the watchdog did not fire
}

// Runs this same test program again as a child, once for each disabled test, because the watchdog
// ends a whole process. The parent then judges by exit status, exit code and elapsed time.
TEST(HostWindow, WatchdogEndsTheProcessWhenShutdownHangs)
{
    struct Case {
        const char* child;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"HostWindow.DISABLED_ChildHangingShutdown", ""},
        {"HostWindow.DISABLED_ChildHangingTunnelClose", "close=delay:60000"},
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // The core in the child takes its fault from the environment. For the tunnel case the
        // close is delayed by 60000 ms, longer than the parent waits.
        environment.insert(QStringLiteral("TARNOX_STANDIN_FAULT"), QString::fromUtf8(c.fault));
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        // The filter picks a single test, and the second flag is needed because disabled tests are
        // skipped even when the filter names them.
        child.setArguments({QStringLiteral("--gtest_filter=") + QString::fromUtf8(c.child),
            QStringLiteral("--gtest_also_run_disabled_tests")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        child.start();
        // 25 seconds is less than the child's own 30 second fallback, so a watchdog that does not
        // fire shows up as a timeout here.
        ASSERT_TRUE(child.waitForFinished(25000)) << c.child;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << c.child;
        EXPECT_EQ(child.exitCode(), 0) << c.child;
        // Exit code 0 alone is not enough, because a child whose filter matches no test can also
        // end with 0, but at once. The limit stays 100 ms below the 6 s delay to allow for timer
        // tolerance.
        EXPECT_GE(clock.elapsed(), 5900) << c.child << ": the watchdog waits its whole delay";
    }
}
