/*
 * Turns a notice's creation time into the line "date · time" in a given language. The language
 * code becomes a QLocale, from which Lines takes its two formats once and then applies them to
 * each time. Whether the clock shows 24 hours follows the system's locale, not the language,
 * unless a test has fixed it.
 */
#include "support/notices/notice_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

namespace quorval {

namespace {

std::optional<bool>& uses24HourOverride()
{
    static std::optional<bool> value;
    return value;
}

bool hasDayPeriod(const QString& format)
{
    // Qt writes the day period as AP, ap, A or a, so "h:mm AP" has one and "HH:mm" has none.
    return format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

QString timeFormatFor(const QLocale& locale, bool uses24Hour)
{
    return uses24Hour ? QStringLiteral("HH:mm") : locale.timeFormat(QLocale::ShortFormat);
}

} // namespace

QLocale NoticeTime::localeFor(const QString& code)
{
    // A bare "zh" would give QLocale the simplified script, so both Chinese codes are spelled out.
    if (code == QLatin1String("zh"))
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    if (code == QLatin1String("zh_SG"))
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::Singapore);
    return code.isEmpty() ? QLocale(QLocale::English) : QLocale(code);
}

bool NoticeTime::systemUses24Hour()
{
    if (uses24HourOverride())
        return *uses24HourOverride();
    return !hasDayPeriod(QLocale::system().timeFormat(QLocale::ShortFormat));
}

void NoticeTime::setSystemUses24HourForTesting(std::optional<bool> uses24Hour)
{
    uses24HourOverride() = uses24Hour;
}

QString NoticeTime::formatNoticeTime(const QTime& time, const QLocale& locale, bool uses24Hour)
{
    return locale.toString(time, timeFormatFor(locale, uses24Hour));
}

QString NoticeTime::timestampLine(const DateTime& createdAt, const QLocale& locale)
{
    return Lines(locale).of(createdAt);
}

// The formats are read from locale_, which must stay declared before them. The 24-hour setting is
// read here too, so a later change shows only in a new Lines.
NoticeTime::Lines::Lines(QLocale locale)
    : locale_(std::move(locale))
    , dateFormat_(locale_.dateFormat(QLocale::ShortFormat))
    , timeFormat_(timeFormatFor(locale_, systemUses24Hour()))
{
    // "dd.MM.yy" becomes "dd.MM.yyyy". The first test is needed because "yyyy" contains "yy" twice
    // and would grow to eight letters.
    if (!dateFormat_.contains(QLatin1String("yyyy")) && dateFormat_.contains(QLatin1String("yy")))
        dateFormat_.replace(QLatin1String("yy"), QLatin1String("yyyy"));
}

QString NoticeTime::Lines::of(const DateTime& createdAt) const
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(createdAt.time.time_since_epoch()).count();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // A date read without a zone already holds local wall time.
    const QDateTime local = createdAt.utc ? utc.toLocalTime() : QDateTime(utc.date(), utc.time());
    return locale_.toString(local.date(), dateFormat_) + QStringLiteral(" \u00B7 ")
        + locale_.toString(local.time(), timeFormat_);
}

} // namespace quorval
