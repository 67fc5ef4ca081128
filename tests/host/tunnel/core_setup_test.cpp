// The core's one-time set-up failing: in a process of its own, since the
// set-up runs once per process.

#include "temp_config_home.h"
#include "vpn_service.h"

#include "log_file.h"

#include <tarnox.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const std::string kConfig = R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})";

TarnoxStandinStats coreStats()
{
    TarnoxStandinStats stats {};
    TarnoxStandinGetStats(&stats);
    return stats;
}

} // namespace

TEST(CoreSetupTest, AFailedSetupIsLoggedOnceAndStartsGoOn)
{
    ::setenv("TARNOX_STANDIN_FAULT", "setup=fail", 1);
    VPNService service;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service.Start(kConfig));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(service.Stop());

    // To the log file only, not to the console.
    EXPECT_NE(tunnel_test::readLogFile().find("] Setup failed: setup: injected fault\n"), std::string::npos);
    EXPECT_EQ(console.find("Setup failed"), std::string::npos) << console;

    ::unsetenv("TARNOX_STANDIN_FAULT");
    EXPECT_TRUE(service.Start(kConfig));
    EXPECT_TRUE(service.Stop());
    const TarnoxStandinStats stats = coreStats();
    EXPECT_EQ(stats.setupCalls, 1) << "never tried again";
    EXPECT_EQ(stats.memoryLimitCalls, 1);
    EXPECT_EQ(stats.stringsFreed, stats.stringsReturned);
}
