// The backend's time from its answers' Date, and when the local clock counts
// as wrong: membership times are then judged by the backend's time.

#include "core/backend_time.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono;
using quorval::BackendTime;
using quorval::TimePoint;

namespace {

// 2026-11-06T08:49:37Z.
const TimePoint kBackend {seconds(1'793'954'977)};

class BackendTimeTest : public testing::Test {
protected:
    // The override's lambda reads this member at each call, so assigning to it moves the local
    // clock at once. It is declared before the override so that it exists for as long as the
    // lambda may be called.
    TimePoint local = kBackend;
    quorval::DateClockOverride clock {[this] { return local; }};

    // The instance is shared by the whole process, so a time learned in one test would otherwise
    // still be known in the next.
    void SetUp() override { BackendTime::resetForTesting(); }
    void TearDown() override { BackendTime::resetForTesting(); }
};

TEST_F(BackendTimeTest, ReadsTheThreeHttpDateFormsAndNothingElse)
{
    // The accepted rows differ in form but name the same instant: a two-digit year gives 2026, and
    // a day below ten may be padded with a space. An offset such as +0200 is refused, not
    // converted, and 31 Feb is refused although its form is right.
    const struct {
        const char* text;
        std::optional<TimePoint> time;
    } cases[] = {
        {"Fri, 06 Nov 2026 08:49:37 GMT", kBackend},
        {"  Fri, 06 Nov 2026 08:49:37 GMT ", kBackend},
        {"Friday, 06-Nov-26 08:49:37 GMT", kBackend},
        {"Fri Nov  6 08:49:37 2026", kBackend},
        {"Fri, 06 Nov 2026 08:49:37 +0200", std::nullopt},
        {"2026-11-06T08:49:37Z", std::nullopt},
        {"Fri, 31 Feb 2026 08:49:37 GMT", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quorval::parseHttpDate(QByteArrayView(c.text)), c.time);
    }
}

TEST_F(BackendTimeTest, AClockOffByMoreThanFiveMinutesIsJudgedByTheBackendsTime)
{
    // Four and six minutes lie on either side of the limit, and the clock may be off in either
    // direction. At 6 minutes ahead the local clock shows 08:55:37 and now() must give 08:49:37;
    // at 4 minutes ahead it stays at the local 08:53:37.
    const struct {
        const char* name;
        microseconds localAhead;
        bool wrong;
    } cases[] = {
        {"right", microseconds::zero(), false},
        {"4 minutes ahead", minutes(4), false},
        {"4 minutes behind", -minutes(4), false},
        {"6 minutes ahead", minutes(6), true},
        {"50 days ahead", days(50), true},
        {"3 days behind", -days(3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once for the whole table, so each row has to forget what the row before it
        // learned, or known() would already be true.
        BackendTime::resetForTesting();
        BackendTime& time = BackendTime::instance();
        local = kBackend + c.localAhead;
        // Before any answer the local clock is all there is.
        EXPECT_FALSE(time.known());
        EXPECT_EQ(time.now(), local);

        time.learn(kBackend);
        EXPECT_TRUE(time.known());
        EXPECT_EQ(time.localClockWrong(), c.wrong);
        EXPECT_EQ(time.now(), c.wrong ? kBackend : local);
        // The hint is taken once, and only for a wrong clock.
        EXPECT_EQ(time.takeClockHint(), c.wrong);
        EXPECT_FALSE(time.takeClockHint());
    }
}

TEST_F(BackendTimeTest, AClockSetRightAgainIsTrustedAtTheNextAnswer)
{
    BackendTime& time = BackendTime::instance();
    local = kBackend + days(50);
    time.learn(kBackend);
    ASSERT_TRUE(time.localClockWrong());
    // The clock is corrected before the next answer is learned, since that is when it is judged
    // again. The two times differ by one second, well within the limit, yet enough for the last
    // check to tell the local clock from the learned time.
    local = kBackend + seconds(2);
    time.learn(kBackend + seconds(1));
    EXPECT_FALSE(time.localClockWrong());
    EXPECT_EQ(time.now(), local);
}

} // namespace
