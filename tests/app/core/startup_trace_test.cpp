// The start-up trace: its line format, once-only marks and the reset.

#include "core/startup_trace.h"

#include "log_capture.h"

#include <gtest/gtest.h>

using quorval::StartupTrace;
using shell_testing::LogCapture;

namespace {

// Drives the process-wide trace with a clock the test moves by hand, so elapsed times come out as
// exact numbers. The fixture installs a clock that reads `now`; a test resets the trace, advances
// `now`, marks labels and compares the captured log lines with the stored times and details. The
// trace outlives each test, so tests begin with their own reset instead of relying on a clean
// state.
class StartupTraceTest : public ::testing::Test {
protected:
    std::int64_t now = 1000;
    StartupTrace& trace = StartupTrace::instance();

    void SetUp() override
    {
        trace.setClockForTesting([this] { return now; });
    }
    // The clock captures the fixture, so it has to be taken out before the fixture dies; the
    // singleton would otherwise keep a dangling pointer.
    void TearDown() override { trace.setClockForTesting({}); }
};

} // namespace

TEST(StartupTraceFormat, LinesCarryTheMillisecondsTheLabelAndAnyDetail)
{
    struct Case {
        std::int64_t ms;
        QString label;
        std::optional<QString> detail;
        QString line;
    };
    const std::vector<Case> cases = {
        {0, "main()", std::nullopt, "+0 ms  main()"},
        {78, "storage ready", std::nullopt, "+78 ms  storage ready"},
        {1234, "first request sent", QString("GET https://example.test/v1/public/server"),
            "+1234 ms  first request sent  (GET https://example.test/v1/public/server)"},
        {5, "first response", QString("HTTP 200"), "+5 ms  first response  (HTTP 200)"},
        {7, "x", QString(""), "+7 ms  x  ()"},
    };
    // No detail and an empty detail differ: nullopt adds nothing, while an empty string still
    // prints its brackets, as in "+7 ms  x  ()".
    for (const Case& c : cases)
        EXPECT_EQ(StartupTrace::formatLine(c.ms, c.label, c.detail), c.line) << c.label.toStdString();
}

TEST_F(StartupTraceTest, ResetLogsMainAtZeroUnderItsLogName)
{
    // The capture opens before the reset because the reset itself writes the line.
    LogCapture log("StartupTrace");
    trace.reset();
    EXPECT_EQ(log.lines(), QStringList {"+0 ms  main()"});
    EXPECT_EQ(trace.firstSeen().value("main()"), 0);
}

TEST_F(StartupTraceTest, EachLabelIsLoggedOnceAndKeepsItsFirstTime)
{
    trace.reset();
    LogCapture log("StartupTrace");
    now += 78;
    trace.mark("storage ready");
    now += 50;
    trace.mark("storage ready");
    trace.mark("first response", QString("HTTP 200"));
    // The repeat comes at 129 ms with another detail, yet both the time 128 and "HTTP 200" must
    // stay.
    now += 1;
    trace.mark("first response", QString("HTTP 500"));

    EXPECT_EQ(log.lines(), (QStringList {"+78 ms  storage ready", "+128 ms  first response  (HTTP 200)"}));
    EXPECT_EQ(trace.firstSeen().value("storage ready"), 78);
    EXPECT_EQ(trace.details().value("first response"), "HTTP 200");
    EXPECT_FALSE(trace.details().contains("storage ready"));
}

TEST_F(StartupTraceTest, ResetForgetsEarlierMarksAndRestartsTheStopwatch)
{
    trace.reset();
    now += 500;
    trace.mark("landing first frame");
    now += 20;
    trace.reset();
    now += 3;

    LogCapture log("StartupTrace");
    trace.mark("landing first frame");
    EXPECT_EQ(log.lines(), QStringList {"+3 ms  landing first frame"});
    // The two entries are "main()", put in by the reset, and the new mark.
    EXPECT_EQ(trace.firstSeen().size(), 2);
}

TEST_F(StartupTraceTest, AMarkBeforeAnyResetStartsTheStopwatch)
{
    // A fresh clock: the stopwatch is not running.
    trace.setClockForTesting([this] { return now; });
    trace.reset();
    trace.setClockForTesting([this] { return now; });
    LogCapture log("StartupTrace");
    trace.mark("early");
    now += 9;
    trace.mark("later");
    EXPECT_EQ(log.lines(), (QStringList {"+0 ms  early", "+9 ms  later"}));
}
