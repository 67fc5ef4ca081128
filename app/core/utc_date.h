#pragma once

// Dates as the backend's records hold them: a point in time and whether it
// is a UTC value. A date read from a text without a zone is local time and
// is written back in local wall time without "Z", as it came.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorval {

using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

struct DateTime {
    TimePoint time {};
    bool utc = true;

    bool operator==(const DateTime&) const = default;

    // 1970-01-01T00:00:00Z.
    static DateTime epoch() { return DateTime {}; }
    static DateTime nowUtc();
    static DateTime nowLocal();

    // YYYY-MM-DDTHH:MM:SS.mmm, three more digits when the microseconds are
    // not zero, and "Z" for a UTC value.
    std::string toIsoString() const;
};

// The clock behind every "now" of the records. Tests replace it for their
// scope; nesting restores the previous one.
TimePoint currentTime();

class DateClockOverride {
public:
    explicit DateClockOverride(std::function<TimePoint()> clock);
    ~DateClockOverride();
    DateClockOverride(const DateClockOverride&) = delete;
    DateClockOverride& operator=(const DateClockOverride&) = delete;

private:
    std::function<TimePoint()> previous_;
};

// ISO-8601 extended form: YYYY-MM-DD, optionally followed by "T" (or a
// space) and HH:MM[:SS[.fraction]] with an optional "Z" or numeric offset.
// Without a zone the text is local time. Fraction digits beyond the
// microseconds are dropped. None for anything else.
std::optional<DateTime> parseIsoDateTime(std::string_view text);

// The shared reader of backend date texts: none or empty text is now (UTC);
// otherwise "Z" is appended unless the text ends with it, so a zone-less
// text is UTC and a text with a numeric offset does not parse. Throws
// RecordFormatError for a text that does not parse.
DateTime parseUtcDate(std::optional<std::string_view> text);

// As parseUtcDate, but none for none, empty or unparsable text.
std::optional<DateTime> tryParseUtcDate(std::optional<std::string_view> text);

// The time of a ticket reply: fractions longer than microseconds are cut,
// the text is read unchanged (zone-less is local); none, empty or
// unparsable text is now (UTC).
DateTime parseResponseTime(std::optional<std::string_view> text);

} // namespace quorval
