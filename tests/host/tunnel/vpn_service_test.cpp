// VPNService against the stand-in core: status transitions and their
// order, failures at each step, the log lines, and the texts the core
// returns.

#include "temp_config_home.h"
#include "vpn_service.h"

#include "log_file.h"

#include <tarnox.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Port 0 asks the system for any free port, so the tests do not depend on a fixed one being
// available.
const std::string kConfig = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen_port":0}],)"
                            R"("outbounds":[{"type":"direct","tag":"direct-out"}],"route":{"final":"direct-out"}})";

// The callback appends on the reporting thread while the test reads, so the mutex guards both
// lists. The callback holds a pointer to this object, which must therefore outlive the reports.
struct Recorded {
    std::mutex mutex;
    std::vector<std::string> statuses;
    std::vector<std::thread::id> threads;

    VPNService::StatusCallback callback()
    {
        return [this](const std::string& status) {
            std::lock_guard lock(mutex);
            statuses.push_back(status);
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        // Empties the statuses but keeps the thread ids, so a test that takes twice can still
        // check the threads of all its reports.
        return std::exchange(statuses, {});
    }
};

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

class VPNServiceTest : public ::testing::Test {
protected:
    // Declared before the service and so destroyed after it: a service closed by its destructor
    // still reports into this object.
    Recorded recorded;
    std::unique_ptr<VPNService> service = std::make_unique<VPNService>();

    // The fault variable is cleared both here and in TearDown, so a test that stops at a failed
    // assertion cannot pass its fault on to the next.
    void SetUp() override
    {
        ::unsetenv("TARNOX_STANDIN_FAULT");
        service->SetStatusCallback(recorded.callback());
    }
    void TearDown() override
    {
        ::unsetenv("TARNOX_STANDIN_FAULT");
        service.reset();
    }

    // Reports arrive asynchronously, so the queue is drained before the list is taken; otherwise a
    // comparison could see too few entries. Needs a live service, and leaves the list empty for
    // the next step.
    std::vector<std::string> reported()
    {
        service->WaitForStatusReports();
        return recorded.take();
    }
};

using Statuses = std::vector<std::string>;

} // namespace

// Stopping with nothing open counts as success, but it must not print or report a transition,
// since the status was STOPPED all along.
TEST_F(VPNServiceTest, StopWithoutServiceIsQuiet)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service->Stop());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(reported(), Statuses {});
    EXPECT_EQ(service->GetStatus(), "STOPPED");
}

TEST_F(VPNServiceTest, StartAndStopReportInOrderFromAnotherThread)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(service->Start(kConfig));
    // The status is already current when Start returns, whereas the reports may still be queued;
    // hence the drain on the next line.
    EXPECT_EQ(service->GetStatus(), "STARTED");
    EXPECT_EQ(reported(), (Statuses {"STARTING", "STARTED"}));
    ASSERT_TRUE(service->Stop());
    EXPECT_EQ(service->GetStatus(), "STOPPED");
    EXPECT_EQ(reported(), (Statuses {"STOPPING", "STOPPED"}));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[VPNService] Service started successfully\n"), std::string::npos) << console;
    EXPECT_NE(console.find("[VPNService] Service stopped\n"), std::string::npos) << console;

    std::lock_guard lock(recorded.mutex);
    // The ids cover all four reports, because taking the statuses twice did not clear them.
    for (const auto& id : recorded.threads)
        EXPECT_NE(id, std::this_thread::get_id());

    // The file takes the same messages without the prefix.
    const std::string file = logFile();
    // The leading bracket closes the timestamp, so this matches a message that begins right after
    // it.
    EXPECT_NE(file.find("] Service started successfully\n"), std::string::npos);
    EXPECT_EQ(file.find("[VPNService]"), std::string::npos);
}

// No drain between cycles lets reports pile up, which would expose reordering, merging or loss. 25
// cycles of 4 statuses give 100 entries, and entry 6, for example, must be STOPPING because 6 % 4
// is 2.
TEST_F(VPNServiceTest, ManyCyclesNeverReportOutOfOrder)
{
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(service->Start(kConfig));
        ASSERT_TRUE(service->Stop());
    }
    const Statuses statuses = reported();
    ASSERT_EQ(statuses.size(), 100u);
    const Statuses cycle = {"STARTING", "STARTED", "STOPPING", "STOPPED"};
    for (std::size_t i = 0; i < statuses.size(); ++i)
        ASSERT_EQ(statuses[i], cycle[i % 4]) << "at " << i;
}

// Each row makes one step of the start fail, by its configuration or by an injected fault, and
// expects the same outcome: false, STARTING followed by STOPPED, and the message on both the
// console and in the file.
TEST_F(VPNServiceTest, FailuresAtEachStepEndStoppedWithTheirMessage)
{
    struct Case {
        const char* name;
        const char* fault;
        std::string config;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"refused configuration", "", R"({"outbounds":[{"tag":"a"},{"tag":"a"}]})",
            "Failed to create service: decode config: outbounds[1]: duplicate outbound tag: a"},
        {"creation fails", "create=fail", kConfig, "Failed to create service: create service: injected fault"},
        // No last error from the core: the host says so.
        {"handle 0", "create=zero", kConfig, "Failed to create service: Unknown error"},
        {"start fails", "start=fail", kConfig, "Failed to start service: start service: injected fault"},
        {"delayed start fails", "start=delay:200+fail", kConfig,
            "Failed to start service: start service: injected fault"},
    };
    for (const Case& c : cases) {
        ::setenv("TARNOX_STANDIN_FAULT", c.fault, 1);
        // Taken per row and compared afterwards, so the check is about what this start leaves
        // behind and not about the absolute count.
        const auto openBefore = coreStats().openServices;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(service->Start(c.config)) << c.name;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reported(), (Statuses {"STARTING", "STOPPED"})) << c.name;
        EXPECT_EQ(service->GetStatus(), "STOPPED") << c.name;
        EXPECT_NE(console.find("[VPNService] " + c.message + "\n"), std::string::npos) << c.name << ": " << console;
        EXPECT_NE(logFile().find("] " + c.message + "\n"), std::string::npos) << c.name;
        // Nothing half-made is left open, and the next start begins afresh.
        EXPECT_EQ(coreStats().openServices, openBefore) << c.name;
        ::unsetenv("TARNOX_STANDIN_FAULT");
        // A handle kept from the failed start would make this one be refused as already running.
        EXPECT_TRUE(service->Start(kConfig)) << c.name;
        EXPECT_TRUE(service->Stop()) << c.name;
        // Discards the four statuses of the recovery cycle, which would otherwise appear in the
        // next row's comparison.
        reported();
    }
}

TEST_F(VPNServiceTest, CloseErrorStillForgetsTheService)
{
    ASSERT_TRUE(service->Start(kConfig));
    reported();
    ::setenv("TARNOX_STANDIN_FAULT", "close=fail", 1);
    // The caller learns of the close error from the result, yet the status still ends at STOPPED.
    EXPECT_FALSE(service->Stop());
    EXPECT_EQ(reported(), (Statuses {"STOPPING", "STOPPED"}));
    EXPECT_NE(logFile().find("] Error stopping service: close service: injected fault\n"), std::string::npos);
    ::unsetenv("TARNOX_STANDIN_FAULT");
    // Succeeds because the handle was dropped despite the error; a kept handle would be closed
    // again and reported a second time.
    EXPECT_TRUE(service->Stop()) << "nothing left to close";
    EXPECT_EQ(reported(), Statuses {});
    EXPECT_TRUE(service->Start(kConfig));
}

TEST_F(VPNServiceTest, SecondStartWhileOpenIsRefusedWithoutStatus)
{
    ASSERT_TRUE(service->Start(kConfig));
    reported();
    testing::internal::CaptureStdout();
    // The refusal comes before STARTING is reported, so the receiver sees no transition and the
    // running service keeps its STARTED status.
    EXPECT_FALSE(service->Start(kConfig));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[VPNService] Service already running\n");
    EXPECT_EQ(reported(), Statuses {});
    EXPECT_EQ(service->GetStatus(), "STARTED");
}

TEST_F(VPNServiceTest, DestructorClosesAnOpenService)
{
    const auto openBefore = coreStats().openServices;
    ASSERT_TRUE(service->Start(kConfig));
    EXPECT_EQ(coreStats().openServices, openBefore + 1);
    service.reset();
    EXPECT_EQ(coreStats().openServices, openBefore);
    // Read directly, since reported() would use the service that is gone. All four statuses being
    // here shows that the destructor delivers queued reports before it returns.
    EXPECT_EQ(recorded.take(), (Statuses {"STARTING", "STARTED", "STOPPING", "STOPPED"}));
}

TEST_F(VPNServiceTest, StatusIsNotReportedUnderTheServiceMutex)
{
    // A receiver that asks for the status from its callback would deadlock
    // if reports ran under the service mutex; a slow receiver must not hold
    // up the start either.
    std::mutex gate;
    // Held by the test while Start runs, so the first report blocks in the callback. A Start that
    // waited for its receiver would hang here.
    std::unique_lock hold(gate);
    std::atomic<int> calls = 0;
    service->SetStatusCallback([&](const std::string&) {
        std::lock_guard wait(gate);
        (void)service->GetStatus();
        ++calls;
    });
    const bool started = service->Start(kConfig);
    // Copied before the gate opens; afterwards the callback may count at any moment.
    const int callsDuringStart = calls;
    // Must come before the wait for reports, which could not finish while the callback is blocked
    // on the gate.
    hold.unlock();
    service->Stop();
    service->WaitForStatusReports();
    // The callback refers to locals of this test, and the service lives on until TearDown, so it
    // is detached before they go out of scope.
    service->SetStatusCallback({});

    EXPECT_TRUE(started);
    EXPECT_EQ(callsDuringStart, 0);
    // STARTING, STARTED, STOPPING and STOPPED, one call for each.
    EXPECT_EQ(calls, 4);
}

TEST_F(VPNServiceTest, CoreLogLinesReachTheFileCleaned)
{
    ASSERT_TRUE(service->Start(kConfig));
    // The core's lines can reach the file after Start has returned, so the test polls for one of
    // them instead of reading once.
    ASSERT_TRUE(testing_support::waitUntil([] { return logFile().find("core: started") != std::string::npos; }));
    ASSERT_TRUE(service->Stop());
    const std::string file = logFile();
    // One text of several lines with colour codes becomes several
    // timestamped lines without them.
    EXPECT_EQ(file.find('\x1b'), std::string::npos);
    // The bracket after the line break is the start of the next timestamp, which proves that the
    // text was split and each part stamped.
    EXPECT_NE(file.find("] INFO[0000] router: 0 local rule-set(s) loaded\n["), std::string::npos) << file;
    EXPECT_NE(file.find("] INFO[0000] inbound/mixed[mixed-in]: tcp server started at 127.0.0.1:"), std::string::npos);
    // Without the verbose switch the chatter stays out.
    EXPECT_EQ(file.find("TRACE"), std::string::npos);
    EXPECT_EQ(file.find("dns: cache ready"), std::string::npos);
}

// The reporter is destroyed while its own callback is still running, so its destructor must not
// wait for that callback to return. The callback also uses its captures after the reset, so the
// function object has to survive until it ends.
TEST(StatusReporterTest, ReceiverMayReleaseTheReporterFromItsCallback)
{
    auto reporter = std::make_unique<StatusReporter>();
    std::atomic<bool> released = false;
    reporter->setCallback([&](const std::string&) {
        reporter.reset();
        released = true;
    });
    reporter->report("STOPPED");
    ASSERT_TRUE(testing_support::waitUntil([&] { return released.load(); }));
}

// Reports without a receiver are discarded and not kept for a later one: STARTING is lost and only
// STARTED arrives. The flush makes the unguarded vector readable, because delivery is over by
// then.
TEST(StatusReporterTest, ReportsBeforeACallbackIsSetAreDropped)
{
    StatusReporter reporter;
    reporter.report("STARTING");
    std::vector<std::string> seen;
    reporter.setCallback([&](const std::string& status) { seen.push_back(status); });
    reporter.report("STARTED");
    reporter.flush();
    EXPECT_EQ(seen, Statuses {"STARTED"});
}

// Walks the paths on which the core hands back an error text: failed start, failed creation,
// failed close and a configuration that does not parse. Each start reaches the core only because
// the step before left no service open.
TEST_F(VPNServiceTest, EveryCoreTextIsFreedOnce)
{
    ::setenv("TARNOX_STANDIN_FAULT", "start=fail", 1);
    EXPECT_FALSE(service->Start(kConfig));
    ::setenv("TARNOX_STANDIN_FAULT", "create=fail", 1);
    EXPECT_FALSE(service->Start(kConfig));
    ::setenv("TARNOX_STANDIN_FAULT", "close=fail", 1);
    EXPECT_TRUE(service->Start(kConfig)) << "close faults leave start alone";
    EXPECT_FALSE(service->Stop());
    ::unsetenv("TARNOX_STANDIN_FAULT");
    EXPECT_FALSE(service->Start("not json"));

    const TarnoxStandinStats stats = coreStats();
    // Without this, equal counts of zero would pass the next check without proving anything.
    EXPECT_GT(stats.stringsReturned, 0);
    EXPECT_EQ(stats.stringsFreed, stats.stringsReturned);
    EXPECT_EQ(stats.invalidFrees, 0);
}
