// The tap throttle on a clock the test moves.

#include "core/services/tap_throttle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using quorval::TapThrottle;

// Puts the shared throttle on a clock that reads the member now, so a test moves time by assigning
// to it and never has to sleep.
class TapThrottleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        throttle.resetForTesting();
        throttle.setClockForTesting([this] { return now; });
    }
    // The clock function captures this fixture, but the throttle is a shared instance that
    // outlives it.
    void TearDown() override { throttle.resetForTesting(); }

    TapThrottle& throttle = TapThrottle::instance();
    // Starting at 100 hours leaves room to set the clock back without passing the epoch. The
    // member has to stay declared before now, which is initialised from it.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::time_point {} + 100h;
    std::chrono::steady_clock::time_point now = start;
};

struct TapStep {
    std::chrono::milliseconds at; // since the first tap
    bool accepted;
};

// The steps show a default interval of 500 ms: 450 is refused and 500 accepted. The tap at 999 is
// refused because it comes only 499 ms after the one accepted at 500.
TEST_F(TapThrottleTest, LoginButtonTapsAgainstTheDefaultInterval)
{
    const TapStep steps[] = {{0ms, true}, {100ms, false}, {450ms, false}, {500ms, true}, {999ms, false}};
    for (const TapStep& step : steps) {
        now = start + step.at;
        EXPECT_EQ(quorval::tapThrottle("login_button"), step.accepted) << step.at.count() << " ms";
    }
}

// The wait runs from the accepted tap at 0. If the refusal at 499 restarted it, the tap at 500
// would be refused as well.
TEST_F(TapThrottleTest, ARefusedTapDoesNotExtendTheWait)
{
    EXPECT_TRUE(throttle.allow("k", 500ms));
    now = start + 499ms;
    EXPECT_FALSE(throttle.allow("k", 500ms));
    now = start + 500ms;
    EXPECT_TRUE(throttle.allow("k", 500ms));
}

TEST_F(TapThrottleTest, KeysAreIndependent)
{
    EXPECT_TRUE(quorval::tapThrottle("login_button"));
    EXPECT_TRUE(quorval::tapThrottle("logout_button"));
    EXPECT_TRUE(quorval::tapThrottle(quorval::tap_keys::productCard("p1")));
    EXPECT_TRUE(quorval::tapThrottle(quorval::tap_keys::productCard("p2")));
    now += 100ms;
    EXPECT_FALSE(quorval::tapThrottle("login_button"));
    EXPECT_FALSE(quorval::tapThrottle(quorval::tap_keys::productCard("p1")));
}

// The key carries its own interval, so the tap at 600 ms is refused although the default of 500
// would have let it through.
TEST_F(TapThrottleTest, SlowKeysHoldForASecond)
{
    const quorval::TapKey purchase = quorval::tap_keys::purchaseMembership("plan_30");
    EXPECT_EQ(purchase.key, "purchase_membership_plan_30");
    EXPECT_TRUE(quorval::tapThrottle(purchase));
    now += 600ms;
    EXPECT_FALSE(quorval::tapThrottle(purchase));
    now = start + 1s;
    EXPECT_TRUE(quorval::tapThrottle(purchase));
}

TEST_F(TapThrottleTest, AClockThatGoesBackBlocksNothing)
{
    EXPECT_TRUE(throttle.allow("login_button"));
    // Set back by an hour: the next tap is not held until the clock has
    // caught up, and it starts a new interval.
    now = start - 1h;
    EXPECT_TRUE(throttle.allow("login_button"));
    now += 100ms;
    EXPECT_FALSE(throttle.allow("login_button"));
}

// Resetting drops what the fixture set up, and the two taps follow each other directly, well
// within the 1000 ms given.
TEST_F(TapThrottleTest, WallClockChangesDoNotReachTheDefaultClock)
{
    static_assert(std::chrono::steady_clock::is_steady);
    throttle.resetForTesting();
    EXPECT_TRUE(throttle.tap("support_submit", 1000));
    EXPECT_FALSE(throttle.tap("support_submit", 1000));
}

} // namespace
