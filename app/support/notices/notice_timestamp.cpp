/*
 * Holds a creation time, its zone flag and a language code for a view, and makes the line from
 * them at each read of text; a setter emits changed only when its value really differs.
 */
#include "support/notices/notice_timestamp.h"

#include "support/notices/notice_time.h"

#include <chrono>
#include <cmath>

namespace quorval {

void NoticeTimestamp::setCreatedAtMs(double ms)
{
    // Rounded before the comparison, so a fraction of a millisecond alone brings no new signal.
    const qint64 value = std::llround(ms);
    if (value == createdAtMs_)
        return;
    createdAtMs_ = value;
    Q_EMIT changed();
}

void NoticeTimestamp::setUtc(bool utc)
{
    if (utc == utc_)
        return;
    utc_ = utc;
    Q_EMIT changed();
}

void NoticeTimestamp::setLocaleCode(const QString& code)
{
    if (code == localeCode_)
        return;
    localeCode_ = code;
    Q_EMIT changed();
}

QString NoticeTimestamp::text() const
{
    DateTime createdAt;
    createdAt.time
        = TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::milliseconds(createdAtMs_)));
    createdAt.utc = utc_;
    return NoticeTime::timestampLine(createdAt, NoticeTime::localeFor(localeCode_));
}

} // namespace quorval
