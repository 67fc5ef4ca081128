/*
 * Checks the elevation code against a fake platform, so that no real prompt appears and no process
 * ends. The fixture installs hooks that read their answers from a shared FakeSystem and count each
 * call there, and it clears the cached answers, which would otherwise carry over between tests.
 * Requests go through a real reply object and codec, and the tests then compare the reply, the
 * printed text and the counters.
 */
#include "elevation.h"
#include "platform/platform.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <sstream>
#include <thread>

using engine::BinaryReply;
using engine::MethodResponse;
using engine::MethodResult;
using engine::StandardMethodCodec;
using engine::TaskRunner;

namespace {

// The platform as the elevation code sees it, with call counts. Shared, so
// that an exit thread still waiting after its test ends has it alive.
struct FakeSystem {
    // The switches and counters are atomic because racing threads and the exit thread reach them;
    // the plain members are set up before a request and read after its reply.
    std::atomic<bool> administrator = false;
    std::atomic<bool> uacEnabled = true;
    std::optional<std::filesystem::path> executable = std::filesystem::path("C:\\Program Files\\Quorval\\Quorval.exe");
    std::uint32_t launchError = 0;

    std::atomic<int> adminTests = 0;
    std::atomic<int> uacTests = 0;
    std::atomic<int> launches = 0;
    std::atomic<int> terminations = 0;
    // Starts at a value other than zero, so that an exit with code 0 can be told from no exit at
    // all.
    std::atomic<std::uint32_t> exitCode = 99;
    std::filesystem::path launched;

    std::ostringstream out;
    std::ostringstream err;
};

// Each hook holds its own reference to the fake. The two stream pointers are raw and stay valid
// because those same hooks keep the fake alive.
ElevationPlatform hooksFor(const std::shared_ptr<FakeSystem>& fake, std::chrono::milliseconds exitDelay)
{
    ElevationPlatform hooks;
    // The system calls take a moment, long enough for racing callers to
    // meet inside them if nothing keeps them apart.
    hooks.isAdministrator = [fake] {
        ++fake->adminTests;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return fake->administrator.load();
    };
    hooks.isUacEnabled = [fake] {
        ++fake->uacTests;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return fake->uacEnabled.load();
    };
    hooks.executablePath = [fake] { return fake->executable; };
    hooks.launchElevated = [fake](const std::filesystem::path& path) {
        ++fake->launches;
        fake->launched = path;
        return fake->launchError;
    };
    hooks.terminateProcess = [fake](std::uint32_t code) {
        // The code is stored before the count goes up, so a test that sees the count change reads
        // the code that belongs to it.
        fake->exitCode = code;
        ++fake->terminations;
    };
    hooks.out = &fake->out;
    hooks.err = &fake->err;
    hooks.exitDelay = exitDelay;
    return hooks;
}

// A pending reply whose answer lands in `response` on this thread.
MethodResult pendingReply(std::shared_ptr<std::optional<MethodResponse>> response)
{
    return MethodResult(BinaryReply(
        [response](std::span<const std::uint8_t> bytes) {
            // Bytes that do not decode become an error response, so the comparison in the test
            // fails instead of reading a missing value.
            const auto decoded = StandardMethodCodec::decodeResponse(bytes);
            *response = decoded ? *decoded.value : MethodResponse::error("undecodable");
        },
        TaskRunner::current()));
}

// Sends one request and waits for its reply, which comes through the task runner. Returns nullopt
// when none arrives within the wait; the response is shared, so a reply that comes later still has
// somewhere to land.
std::optional<MethodResponse> requestElevation()
{
    auto response = std::make_shared<std::optional<MethodResponse>>();
    RequestElevation(pendingReply(response));
    if (!testing_support::waitUntil([&] { return response->has_value(); }))
        return std::nullopt;
    return *response;
}

// A delay no test outlives: the exit thread must not fire during the test.
constexpr std::chrono::hours kNever {24};

} // namespace

class ElevationTest : public ::testing::Test {
protected:
    void SetUp() override { install(kNever); }
    // Puts the real platform back first and then clears the caches, so no answer from the fake
    // stays behind for later code.
    void TearDown() override
    {
        SetElevationPlatformForTesting(DefaultElevationPlatform());
        ResetElevationCachesForTesting();
    }

    // Swaps in a new fake with zeroed counters. A test may still set the fake's answers after this
    // call, because they are only read when the code first asks.
    void install(std::chrono::milliseconds exitDelay)
    {
        fake_ = std::make_shared<FakeSystem>();
        SetElevationPlatformForTesting(hooksFor(fake_, exitDelay));
        ResetElevationCachesForTesting();
    }

    std::shared_ptr<FakeSystem> fake_;
};

// The cases follow the order of decisions: rights first, then the UAC policy, then the prompt.
// Each expects the exact text on both streams, so a message that moves to the other stream fails
// too.
TEST_F(ElevationTest, RequestAnswersByRightsPolicyAndPrompt)
{
    struct Case {
        const char* name;
        bool administrator;
        bool uacEnabled;
        bool executableKnown;
        std::uint32_t launchError;
        bool reply;
        std::string out;
        std::string err;
        int launches;
    };
    const std::vector<Case> cases = {
        {"administrator: no prompt", true, true, true, 0, true, "Already running as administrator\n", "", 0},
        {"UAC off: granted without rights", false, false, true, 0, true,
            "UAC is disabled, assuming permission granted\n", "", 0},
        {"prompt accepted", false, true, true, 0, true,
            "Requesting elevation via UAC...\nElevated process started, current process will exit\n", "", 1},
        {"prompt cancelled", false, true, true, platform::kErrorCancelled, false,
            "Requesting elevation via UAC...\nUser cancelled elevation request\n"
            "Elevation request failed or was cancelled\n",
            "", 1},
        {"shell failure", false, true, true, 5, false,
            "Requesting elevation via UAC...\nElevation request failed or was cancelled\n",
            "ShellExecuteEx failed with error: 5\n", 1},
        {"own path unknown", false, true, false, 0, false,
            "Requesting elevation via UAC...\nElevation request failed or was cancelled\n",
            "Failed to get executable path\n", 0},
    };
    for (const auto& c : cases) {
        // Each case needs its own fake and empty caches, or the first case's rights would answer
        // for the rest.
        install(kNever);
        fake_->administrator = c.administrator;
        fake_->uacEnabled = c.uacEnabled;
        if (!c.executableKnown)
            fake_->executable.reset();
        fake_->launchError = c.launchError;

        const auto response = requestElevation();

        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(*response, MethodResponse::success(c.reply)) << c.name;
        EXPECT_EQ(fake_->out.str(), c.out) << c.name;
        EXPECT_EQ(fake_->err.str(), c.err) << c.name;
        EXPECT_EQ(fake_->launches.load(), c.launches) << c.name;
        // An administrator is answered before the policy is looked at; everyone else causes
        // exactly one look.
        EXPECT_EQ(fake_->uacTests.load(), c.administrator ? 0 : 1) << c.name;
        // Only an accepted prompt ends the process, and not before the delay.
        EXPECT_EQ(fake_->terminations.load(), 0) << c.name;
    }
}

TEST_F(ElevationTest, AcceptedPromptRelaunchesWithoutArgumentsAndEndsWithZero)
{
    // Replaces the long delay from SetUp, so the exit happens while the test is watching.
    install(std::chrono::milliseconds(1));
    fake_->administrator = false;
    fake_->uacEnabled = true;

    const auto response = requestElevation();

    ASSERT_TRUE(response);
    EXPECT_EQ(*response, MethodResponse::success(true));
    EXPECT_EQ(fake_->launched, std::filesystem::path("C:\\Program Files\\Quorval\\Quorval.exe"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return fake_->terminations > 0; }));
    EXPECT_EQ(fake_->exitCode.load(), 0U);
    // Leaves 20 ms for a second termination to show up before the count is checked.
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(fake_->terminations.load(), 1);
    // The fake overrides the delay, so the real default is checked on its own.
    EXPECT_EQ(DefaultElevationPlatform().exitDelay, std::chrono::milliseconds(500));
}

TEST_F(ElevationTest, RelaunchIsNotNeededForAnAdministratorAndSharesItsCache)
{
    // Both calls need the administrator answer, yet the system is asked once: the second takes it
    // from the cache and returns true without launching anything.
    fake_->administrator = true;
    EXPECT_TRUE(IsRunningAsAdmin());
    EXPECT_TRUE(RelaunchElevated());
    EXPECT_EQ(fake_->launches.load(), 0);
    EXPECT_EQ(fake_->adminTests.load(), 1);
}

TEST_F(ElevationTest, EachTestRunsOncePerProcessEvenFromRacingThreads)
{
    struct Query {
        const char* name;
        bool (*ask)();
        // Pointers to members let one loop drive both queries, each with its own counter and
        // answer.
        std::atomic<int> FakeSystem::*tests;
        std::atomic<bool> FakeSystem::*answer;
    };
    const std::vector<Query> queries = {
        {"administrator", &IsRunningAsAdmin, &FakeSystem::adminTests, &FakeSystem::administrator},
        {"UAC", &IsUACEnabled, &FakeSystem::uacTests, &FakeSystem::uacEnabled},
    };
    for (const auto& query : queries) {
        // Both answers are tried, since a cached false must count as known and not as still to be
        // asked.
        for (const bool first : {false, true}) {
            install(kNever);
            (*fake_).*query.answer = first;
            std::vector<std::thread> threads;
            std::atomic<int> agreed = 0;
            // Releases all eight threads together, so that they reach the empty cache at nearly
            // the same time. The fake's 2 ms sleep then keeps the first caller inside while the
            // others arrive.
            std::latch start(8);
            for (int i = 0; i < 8; ++i) {
                threads.emplace_back([&] {
                    start.arrive_and_wait();
                    agreed += query.ask() == first ? 1 : 0;
                });
            }
            for (auto& thread : threads)
                thread.join();
            EXPECT_EQ(agreed.load(), 8) << query.name;
            EXPECT_EQ(((*fake_).*query.tests).load(), 1) << query.name;

            // A later change (new group membership, new policy) is not seen.
            (*fake_).*query.answer = !first;
            // The answer has been flipped in the fake, so getting the old one with the count still
            // at 1 proves that it came from the cache.
            EXPECT_EQ(query.ask(), first) << query.name;
            EXPECT_EQ(((*fake_).*query.tests).load(), 1) << query.name;
        }
    }
}
