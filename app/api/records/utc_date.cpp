/*
 * Reads ISO date texts into DateTime values and writes them back, in UTC or in the machine's local
 * zone. A DateTime holds an instant and a flag that says in which of the two it is shown. The
 * other parse functions wrap parseIsoDateTime and differ in how they take a text without a zone
 * and in whether an unreadable one throws, gives none or gives the current time. That time comes
 * from one process-wide clock, which a DateClockOverride replaces while it lives.
 */
#include "api/records/utc_date.h"

#include "api/records/app_exception.h"

#include <QDateTime>

#include <cstdio>

namespace quorval {

namespace {

using namespace std::chrono;

// A local static is built at first use, so the clock also works during static initialisation. An
// empty slot means the system clock.
std::function<TimePoint()>& clockSlot()
{
    static std::function<TimePoint()> slot;
    return slot;
}

// Offset of local time from UTC at the instant, in seconds.
seconds localOffsetAt(sys_seconds instant)
{
    const auto local = QDateTime::fromSecsSinceEpoch(instant.time_since_epoch().count(), Qt::LocalTime);
    return seconds(local.offsetFromUtc());
}

// Local wall-clock time to the instant it names. Two passes find the offset
// that holds at the result, also next to a change of offset.
TimePoint localToInstant(TimePoint wall)
{
    const auto wallSeconds = floor<seconds>(wall);
    // Example: local time goes from UTC+1 to UTC+2 at 01:00 UTC, and the wall shows 01:30. Read as
    // if it were UTC, 01:30 has offset 2 h, so first is 23:30 of the day before. The offset there
    // is 1 h, which gives the right instant, 00:30 UTC.
    const auto first = wallSeconds - localOffsetAt(wallSeconds);
    const auto offset = localOffsetAt(first);
    return wall - offset;
}

// Moves forward through the text. A take() or digits() that fails leaves pos where it was, so the
// caller can try another form.
struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++pos;
        return true;
    }
    // Exactly `count` decimal digits.
    std::optional<int> digits(int count)
    {
        // This subtraction is unsigned and would wrap if pos were past the end, so pos may be
        // moved by hand only after peek() has shown a character.
        if (text.size() - pos < static_cast<std::size_t>(count))
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text[pos + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos += static_cast<std::size_t>(count);
        return value;
    }
};

// The wall-clock time that the written form shows.
TimePoint writtenWallTime(const DateTime& value)
{
    return value.utc ? value.time : value.time + localOffsetAt(floor<seconds>(value.time));
}

// The written form has four year digits. An offset (or the local zone) can
// move a text of year 0000 or 9999 beyond them, and such a date, once
// written, would never read again.
bool fitsWrittenForm(const DateTime& value)
{
    // Example: 9999-12-31T23:00:00-02:00 is 01:00 UTC on the first day of year 10000 and is
    // refused.
    const year y = year_month_day {floor<days>(writtenWallTime(value))}.year();
    return y >= year(0) && y <= year(9999);
}

bool endsWithZ(std::string_view text)
{
    return !text.empty() && text.back() == 'Z';
}

} // namespace

DateTime DateTime::nowUtc()
{
    return DateTime {currentTime(), true};
}

DateTime DateTime::nowLocal()
{
    return DateTime {currentTime(), false};
}

std::string DateTime::toIsoString() const
{
    const TimePoint wall = writtenWallTime(*this);
    const auto day = floor<days>(wall);
    const year_month_day date {day};
    const hh_mm_ss<microseconds> clock {wall - day};
    const auto micros = clock.subseconds().count();

    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02lld.%03lld", int(date.year()),
        unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()), long(clock.minutes().count()),
        static_cast<long long>(clock.seconds().count()), static_cast<long long>(micros / 1000));
    // Milliseconds always have three digits; three more follow only when needed. 5000 microseconds
    // give ".005", 5250 give ".005250".
    if (micros % 1000 != 0)
        length += std::snprintf(
            buffer + length, sizeof buffer - std::size_t(length), "%03lld", static_cast<long long>(micros % 1000));
    std::string result(buffer, std::size_t(length));
    // A local date carries no marker, and parseIsoDateTime takes a text without one as local time
    // again.
    if (utc)
        result += 'Z';
    return result;
}

TimePoint currentTime()
{
    if (const auto& clock = clockSlot())
        return clock();
    // Cut to microseconds, the finest step toIsoString can write.
    return floor<microseconds>(system_clock::now());
}

DateClockOverride::DateClockOverride(std::function<TimePoint()> clock)
    : previous_(std::move(clockSlot()))
{
    // The replaced clock waits in previous_ and returns in the destructor, so nested overrides
    // must end in reverse order.
    clockSlot() = std::move(clock);
}

DateClockOverride::~DateClockOverride()
{
    clockSlot() = std::move(previous_);
}

std::optional<DateTime> parseIsoDateTime(std::string_view text)
{
    Cursor in {text};
    const auto y = in.digits(4);
    if (!y || !in.take('-'))
        return std::nullopt;
    const auto mo = in.digits(2);
    if (!mo || !in.take('-'))
        return std::nullopt;
    const auto d = in.digits(2);
    if (!d)
        return std::nullopt;
    const year_month_day date {year(*y), month(unsigned(*mo)), day(unsigned(*d))};
    // Catches days that the month lacks, such as 2023-02-29, before sys_days would turn them into
    // another date.
    if (!date.ok())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    long long micros = 0;
    std::optional<seconds> offset; // none: local time
    // A date alone is complete and means midnight local time. After a time of day, the seconds may
    // be missing, but a fraction needs them.
    if (!in.atEnd()) {
        if (!in.take('T') && !in.take('t') && !in.take(' '))
            return std::nullopt;
        const auto h = in.digits(2);
        if (!h || !in.take(':'))
            return std::nullopt;
        const auto mi = in.digits(2);
        if (!mi)
            return std::nullopt;
        hour = *h;
        minute = *mi;
        if (in.take(':')) {
            const auto s = in.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (in.take('.') || in.take(',')) {
                int count = 0;
                while (in.peek() >= '0' && in.peek() <= '9') {
                    // Digits after the sixth are counted but not used. ".5" leaves 5 with count 1,
                    // and the loop below multiplies five times to reach 500000; ".1234567" stays
                    // 123456.
                    if (count < 6)
                        micros = micros * 10 + (in.peek() - '0');
                    ++count;
                    ++in.pos;
                }
                if (count == 0)
                    return std::nullopt;
                for (; count < 6; ++count)
                    micros *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (in.take('Z') || in.take('z')) {
            offset = seconds(0);
        } else if (in.peek() == '+' || in.peek() == '-') {
            const int sign = in.peek() == '-' ? -1 : 1;
            ++in.pos;
            const auto oh = in.digits(2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            if (!in.atEnd()) {
                // The colon is optional and so are the minutes: "+02:00", "+0200" and "+02" mean
                // the same.
                in.take(':');
                const auto m = in.digits(2);
                if (!m)
                    return std::nullopt;
                om = *m;
            }
            if (*oh > 23 || om > 59)
                return std::nullopt;
            offset = seconds(sign * (*oh * 3600 + om * 60));
        }
    }
    if (!in.atEnd())
        return std::nullopt;

    const TimePoint wall = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
    // An offset says how far the wall clock is ahead of UTC, so it is subtracted: 10:00+02:00
    // becomes 08:00 UTC. Any text with an offset gives a UTC date, even when the offset is not
    // zero.
    const DateTime result = offset ? DateTime {wall - *offset, true} : DateTime {localToInstant(wall), false};
    if (!fitsWrittenForm(result))
        return std::nullopt;
    return result;
}

DateTime parseUtcDate(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return DateTime::nowUtc();
    std::string zoned(*text);
    // The Z makes a text without a zone count as UTC; parseIsoDateTime alone would take it as
    // local time.
    if (!endsWithZ(zoned))
        zoned += 'Z';
    if (auto parsed = parseIsoDateTime(zoned))
        return *parsed;
    throw RecordFormatError("Invalid date format: " + zoned);
}

std::optional<DateTime> tryParseUtcDate(std::optional<std::string_view> text)
{
    // Unlike parseUtcDate, an absent or empty text gives none here, not the current time, and so
    // does an unreadable one.
    if (!text || text->empty())
        return std::nullopt;
    std::string zoned(*text);
    if (!endsWithZ(zoned))
        zoned += 'Z';
    return parseIsoDateTime(zoned);
}

DateTime parseResponseTime(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return DateTime::nowUtc();
    // The parser drops fraction digits beyond the microseconds, which is
    // the cut the replies' nanosecond times need.
    if (auto parsed = parseIsoDateTime(*text))
        return *parsed;
    // No Z is added for replies, so a time without a zone is local, and an unreadable one gives
    // the current time.
    return DateTime::nowUtc();
}

} // namespace quorval
