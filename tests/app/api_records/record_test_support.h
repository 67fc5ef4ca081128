#pragma once

// Fixed clocks and a fixed local zone, so "now" and local wall time are
// known in every test whatever the machine's settings.

#include "core/json_read.h"
#include "core/utc_date.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>
#include <ostream>

namespace quorval {

inline void PrintTo(const DateTime& value, std::ostream* out)
{
    *out << value.toIsoString() << (value.utc ? "" : " (local)");
}

namespace testing_records {

// 2025-06-15T12:00:00Z
inline TimePoint fixedNow()
{
    using namespace std::chrono;
    return sys_days(year(2025) / June / 15) + hours(12);
}

inline TimePoint utcTime(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros = 0)
{
    using namespace std::chrono;
    return sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s) + microseconds(micros);
}

// Local time is UTC+05:30 for the test's duration: no daylight saving, and
// far enough from UTC that a local value read as UTC would show.
class LocalZone {
public:
    LocalZone()
        : had_(qEnvironmentVariableIsSet("TZ"))
        , previous_(qgetenv("TZ"))
    {
        qputenv("TZ", "QRV-05:30");
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    static constexpr std::chrono::minutes offset {330};

private:
    bool had_;
    QByteArray previous_;
};

class RecordTest : public ::testing::Test {
protected:
    LocalZone zone;
    DateClockOverride clock {fixedNow};
};

} // namespace testing_records
} // namespace quorval
