/*
 * Keeps the difference between the backend's clock and the local one, and shifts local times by it
 * while it is larger than the tolerance. learn() stores the offset, localClockWrong() tests it,
 * and both judged() overloads and takeClockHint() rest on that test. parseHttpDate() keeps no
 * state and gives the kind of time that learn() takes.
 */
#include "core/backend_time.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <memory>

namespace quorval {

namespace {

using std::chrono::microseconds;

std::unique_ptr<BackendTime>& slot()
{
    static std::unique_ptr<BackendTime> instance;
    return instance;
}

} // namespace

BackendTime& BackendTime::instance()
{
    auto& instance = slot();
    if (!instance)
        instance = std::make_unique<BackendTime>();
    return *instance;
}

void BackendTime::resetForTesting()
{
    slot().reset();
}

void BackendTime::learn(TimePoint backend)
{
    // Backend minus local: a local clock ten minutes slow gives +10 minutes, which judged() adds.
    // Each call replaces the earlier offset.
    offset_ = backend - currentTime();
}

bool BackendTime::localClockWrong() const
{
    if (!offset_)
        return false;
    // The size of the offset counts, not its sign; exactly five minutes off still passes as right.
    const microseconds off = *offset_ < microseconds::zero() ? -*offset_ : *offset_;
    return off > kTolerance;
}

TimePoint BackendTime::judged(TimePoint local) const
{
    // The offset is dereferenced only when localClockWrong() is true, which implies that there is
    // one.
    return localClockWrong() ? local + *offset_ : local;
}

std::chrono::system_clock::time_point BackendTime::judged(std::chrono::system_clock::time_point local) const
{
    if (!localClockWrong())
        return local;
    return local + std::chrono::duration_cast<std::chrono::system_clock::duration>(*offset_);
}

bool BackendTime::takeClockHint()
{
    if (hintTaken_ || !localClockWrong())
        return false;
    hintTaken_ = true;
    return true;
}

std::optional<TimePoint> parseHttpDate(QByteArrayView text)
{
    QString value = QString::fromLatin1(text.data(), text.size()).simplified();
    if (value.isEmpty())
        return std::nullopt;
    // RFC 850's two-digit year, widened before the parse checks it against
    // the weekday: 70 and later are the 1900s.
    static const QRegularExpression shortYear(QStringLiteral("^(\\w+, \\d\\d-\\w{3}-)(\\d\\d)( )"));
    if (const QRegularExpressionMatch match = shortYear.match(value); match.hasMatch()) {
        const int year = match.captured(2).toInt();
        value.replace(match.capturedStart(2), 2, QString::number(year < 70 ? 2000 + year : 1900 + year));
    }
    // The names of days and months are English whatever the user's language.
    const QLocale c = QLocale::c();
    static const char* const kFormats[] = {
        "ddd, dd MMM yyyy HH:mm:ss 'GMT'", // Sun, 06 Nov 1994 08:49:37 GMT
        "dddd, dd-MMM-yyyy HH:mm:ss 'GMT'", // Sunday, 06-Nov-94 08:49:37 GMT
        "ddd MMM d HH:mm:ss yyyy", // Sun Nov  6 08:49:37 1994 (spaces simplified)
    };
    for (const char* format : kFormats) {
        QDateTime parsed = c.toDateTime(value, QLatin1String(format));
        if (!parsed.isValid())
            continue;
        // The parse takes the text as local time, so the same date and clock reading are
        // relabelled as UTC, not converted.
        parsed = QDateTime(parsed.date(), parsed.time(), QTimeZone::utc());
        return TimePoint(microseconds(parsed.toMSecsSinceEpoch() * 1000));
    }
    return std::nullopt;
}

} // namespace quorval
