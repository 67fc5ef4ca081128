// The date grammar, the four ways records read dates, and the written form.

#include "api/records/app_exception.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorval {
namespace {

using namespace testing_records;
using std::chrono::minutes;

// Date text goes through the parsers and comes out as a DateTime, which pairs an instant with a
// flag for UTC or local, and is then written back as text. The grammar table pins
// parseIsoDateTime; the tests after it show where the other readers differ, in the zone given to
// zoneless text and in whether bad input throws, gives none or gives the current time.
// Expectations on fixedNow() compare exactly, so they need a clock that stands still. The last
// test covers the nesting of that clock's overrides.
class UtcDateTest : public RecordTest { };

struct GrammarCase {
    const char* text;
    std::optional<DateTime> expected;
};

// Local values are the instant of the wall time in the test's UTC+05:30.
DateTime local(TimePoint wall)
{
    // 03:04:05 on 2 January at +05:30 is the instant 21:34:05 UTC on 1 January. The false flag
    // marks the value as local, so equal instants with different flags are told apart.
    return DateTime {wall - LocalZone::offset, false};
}

TEST_F(UtcDateTest, ParsesTheExtendedFormAndRefusesTheRest)
{
    // Digits past the microsecond are cut, not rounded: .123456789 gives 123456. An offset is
    // subtracted, so 03:04:05+02:00 is 01:04:05 UTC and -0130 gives 04:34:05. At the lower bound,
    // +00:01 puts the instant one minute before year 0 and is refused, while local midnight of
    // year 0 is accepted although its UTC instant is earlier still.
    const GrammarCase cases[] = {
        {"2025-01-02T03:04:05Z", DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}},
        {"2025-01-02T03:04:05.123Z", DateTime {utcTime(2025, 1, 2, 3, 4, 5, 123000), true}},
        {"2025-01-02T03:04:05.123456789Z", DateTime {utcTime(2025, 1, 2, 3, 4, 5, 123456), true}},
        {"2025-01-02 03:04:05z", DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}},
        {"2025-01-02T03:04Z", DateTime {utcTime(2025, 1, 2, 3, 4, 0), true}},
        {"2025-01-02T03:04:05+02:00", DateTime {utcTime(2025, 1, 2, 1, 4, 5), true}},
        {"2025-01-02T03:04:05-0130", DateTime {utcTime(2025, 1, 2, 4, 34, 5), true}},
        {"2024-02-29T00:00:00Z", DateTime {utcTime(2024, 2, 29, 0, 0, 0), true}},
        {"2025-01-02T03:04:05", local(utcTime(2025, 1, 2, 3, 4, 5))},
        {"2025-01-02", local(utcTime(2025, 1, 2, 0, 0, 0))},
        {"", std::nullopt},
        {"2025-01-02Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-01-02T24:00:00Z", std::nullopt},
        {"2025-01-02T03:60:00Z", std::nullopt},
        {"2025-01-02T03:04:05.Z", std::nullopt},
        {"2025-01-02T03:04:05ZZ", std::nullopt},
        {"2025-01-02T03:04:05+02:00Z", std::nullopt},
        {"2025-01-02T03:04:05+02:", std::nullopt},
        {" 2025-01-02T03:04:05Z", std::nullopt},
        {"20250102T030405Z", std::nullopt},
        {"2025-1-2T03:04:05Z", std::nullopt},
        {"yesterday", std::nullopt},
        // The written form's four year digits bound the instants.
        {"0000-01-01T00:00:00Z", DateTime {utcTime(0, 1, 1, 0, 0, 0), true}},
        {"9999-12-31T23:59:59.999999Z", DateTime {utcTime(9999, 12, 31, 23, 59, 59, 999999), true}},
        {"0000-01-01T00:00:00+00:01", std::nullopt},
        {"9999-12-31T23:59:59-00:01", std::nullopt},
        {"0000-01-01T00:00:00", local(utcTime(0, 1, 1, 0, 0, 0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIsoDateTime(c.text), c.expected) << c.text;
}

TEST_F(UtcDateTest, ParseUtcDateReadsZonelessTextAsUtcAndAbsentAsNow)
{
    const DateTime expected {utcTime(2025, 1, 2, 3, 4, 5), true};
    EXPECT_EQ(parseUtcDate("2025-01-02T03:04:05"), expected);
    EXPECT_EQ(parseUtcDate("2025-01-02T03:04:05Z"), expected);
    // Empty and absent text both mean now. The inner parentheses keep the comma in the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(parseUtcDate(""), (DateTime {fixedNow(), true}));
    EXPECT_EQ(parseUtcDate(std::nullopt), (DateTime {fixedNow(), true}));
}

TEST_F(UtcDateTest, ParseUtcDateRaisesAFormatErrorForOffsetsAndGarbage)
{
    // The grammar accepts the first two texts, but this reader does not. Both are also refused by
    // the grammar once a Z is added.
    for (const char* text : {"2025-01-02T03:04:05+02:00", "2025-01-02", "soon"}) {
        EXPECT_THROW(parseUtcDate(text), RecordFormatError) << text;
        try {
            // EXPECT_THROW swallows the exception, so a second call is needed to look at its
            // message.
            parseUtcDate(text);
        } catch (const RecordFormatError& e) {
            // rfind with position 0 can match only at the start, so 0 means the message begins
            // with this word.
            EXPECT_EQ(std::string(e.what()).rfind("FormatException", 0), 0u);
        }
    }
}

TEST_F(UtcDateTest, TryParseUtcDateGivesNoneWhereParseUtcDateWouldNotAnswer)
{
    // Absent and empty give none here, where parseUtcDate gives the current time.
    EXPECT_EQ(tryParseUtcDate(std::nullopt), std::nullopt);
    EXPECT_EQ(tryParseUtcDate(""), std::nullopt);
    EXPECT_EQ(tryParseUtcDate("2025-01-02T03:04:05+02:00"), std::nullopt);
    EXPECT_EQ(tryParseUtcDate("2025-01-02"), std::nullopt);
    EXPECT_EQ(tryParseUtcDate("2025-01-02T03:04:05"), (DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}));
    EXPECT_EQ(tryParseUtcDate("2025-01-02T03:04:05Z"), (DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}));
}

TEST_F(UtcDateTest, ResponseTimesKeepMicrosecondsAndReadZonelessTextAsLocal)
{
    EXPECT_EQ(parseResponseTime("2025-01-02T03:04:05.123456789"), local(utcTime(2025, 1, 2, 3, 4, 5, 123456)));
    EXPECT_EQ(parseResponseTime("2025-01-02T03:04:05Z"), (DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}));
    EXPECT_EQ(parseResponseTime(""), (DateTime {fixedNow(), true}));
    EXPECT_EQ(parseResponseTime(std::nullopt), (DateTime {fixedNow(), true}));
    // Unreadable text falls back to now instead of throwing.
    EXPECT_EQ(parseResponseTime("not a time"), (DateTime {fixedNow(), true}));
}

TEST_F(UtcDateTest, WritesMillisecondsMicrosecondsOnlyWhenPresentAndZOnlyForUtc)
{
    EXPECT_EQ((DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}).toIsoString(), "2025-01-02T03:04:05.000Z");
    EXPECT_EQ((DateTime {utcTime(2025, 1, 2, 3, 4, 5, 120000), true}).toIsoString(), "2025-01-02T03:04:05.120Z");
    // The 456 microseconds beyond the milliseconds bring out all six digits; 120000 has none and
    // stays at .120.
    EXPECT_EQ((DateTime {utcTime(2025, 1, 2, 3, 4, 5, 123456), true}).toIsoString(), "2025-01-02T03:04:05.123456Z");
    EXPECT_EQ(local(utcTime(2025, 1, 2, 3, 4, 5)).toIsoString(), "2025-01-02T03:04:05.000");
    EXPECT_EQ(DateTime::epoch().toIsoString(), "1970-01-01T00:00:00.000Z");
}

TEST_F(UtcDateTest, WrittenDatesReadBackAsTheSameValue)
{
    // Seven microseconds are lost if only milliseconds are written, and the last microsecond of
    // 1999 would roll over if rounded.
    for (const DateTime& value : {DateTime {utcTime(2025, 1, 2, 3, 4, 5, 7), true},
             local(utcTime(1999, 12, 31, 23, 59, 59, 999999)), DateTime::nowLocal()})
        EXPECT_EQ(parseIsoDateTime(value.toIsoString()), value) << value.toIsoString();
}

TEST(DateClock, OverridesNestAndRestore)
{
    const auto outer = [] { return TimePoint {} + minutes(1); };
    const auto inner = [] { return TimePoint {} + minutes(2); };
    DateClockOverride first(outer);
    {
        // The inner override ends with this block, before the outer one, so the check after it
        // must see minute 1 again.
        DateClockOverride second(inner);
        EXPECT_EQ(currentTime(), TimePoint {} + minutes(2));
    }
    EXPECT_EQ(currentTime(), TimePoint {} + minutes(1));
}

} // namespace
} // namespace quorval
