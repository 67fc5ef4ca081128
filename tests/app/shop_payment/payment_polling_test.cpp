// The status polling on its own: the countdown, the due checks and their
// limit, over a clock moved by hand.

#include "app/core/manual_clock.h"
#include "shop/payment/payment_polling.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using quorval::PaymentPolling;

// One second takes the countdown from 15 to 14, and 14 more bring the check due. At that moment
// the countdown already reads 15 again, so 0 is not seen while polling runs.
TEST(PaymentPollingTest, ACheckIsDueEveryFifteenSecondsWithTheSecondsCountedDown)
{
    auto clock = std::make_shared<shell_testing::ManualClock>();
    PaymentPolling polling(clock);
    int due = 0;
    QObject::connect(&polling, &PaymentPolling::checkDue, [&] { ++due; });
    polling.start();
    EXPECT_TRUE(polling.isPolling());
    EXPECT_EQ(polling.secondsToNextCheck(), 15);
    clock->advance(1s);
    EXPECT_EQ(polling.secondsToNextCheck(), 14);
    clock->advance(14s);
    EXPECT_EQ(due, 1);
    EXPECT_EQ(polling.secondsToNextCheck(), 15);
    clock->advance(15s);
    EXPECT_EQ(due, 2);

    // The 60 seconds after the stop would have held four more checks, so a timer left running
    // would show in the count.
    polling.stop();
    clock->advance(60s);
    EXPECT_EQ(due, 2);
    EXPECT_FALSE(polling.isPolling());
}

TEST(PaymentPollingTest, TheSixtiethCheckIsOneTooManyAndAStartCountsAgain)
{
    PaymentPolling polling(std::make_shared<shell_testing::ManualClock>());
    // Counting needs neither a start nor a moving clock. Calls 1 to 59 are within the limit and
    // the 60th reports it reached; a start then sets the count back to 0.
    for (int check = 1; check < PaymentPolling::maxStatusChecks; ++check)
        ASSERT_FALSE(polling.countCheck()) << check;
    EXPECT_TRUE(polling.countCheck());
    polling.start();
    EXPECT_EQ(polling.pollCount(), 0);
    EXPECT_FALSE(polling.countCheck());
    polling.reset();
    EXPECT_EQ(polling.secondsToNextCheck(), 0);
}

} // namespace
