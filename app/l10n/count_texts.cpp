/*
 * Turns counts and durations into display text, leaving the unit words to the message set. Time
 * left and age try days, then hours, then minutes, and cut off the remainder; a bonus keeps one
 * decimal for days and hours.
 */
#include "l10n/count_texts.h"

#include "l10n/app_localizations.h"

#include <cmath>

namespace quorval {

namespace {

using std::chrono::duration_cast;

// Whole numbers without a fraction, others with one decimal; always ASCII
// digits with a full stop, like every number a message shows.
QString compactNumber(double value)
{
    // The bound keeps the cast well inside the range of qint64. So 2.0 gives "2" and 1.5 gives
    // "1.5", while 1.04 is not whole and gives "1.0".
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 1);
}

} // namespace

QString periodText(const AppLocalizations& messages, qint64 count, PeriodUnit unit)
{
    QString word;
    switch (unit) {
    case PeriodUnit::day:
        word = messages.dayUnit(count);
        break;
    case PeriodUnit::hour:
        word = messages.hourUnit(count);
        break;
    case PeriodUnit::minute:
        word = messages.minuteUnit(count);
        break;
    }
    return QString::number(count) + QLatin1Char(' ') + word;
}

QString timeLeftText(const AppLocalizations& messages, std::chrono::seconds left)
{
    // duration_cast cuts towards zero: 90000 seconds are 25 hours and count as 1 day.
    const qint64 days = duration_cast<std::chrono::days>(left).count();
    if (days >= 1)
        return messages.daysRemaining(days);
    const qint64 hours = duration_cast<std::chrono::hours>(left).count();
    if (hours >= 1)
        return messages.hoursRemaining(hours);
    // Under a minute this shows 0 minutes; a negative span also ends up here.
    return messages.minutesRemaining(duration_cast<std::chrono::minutes>(left).count());
}

QString ageText(const AppLocalizations& messages, std::chrono::seconds age, const QString& underOneMinute)
{
    if (const qint64 days = duration_cast<std::chrono::days>(age).count(); days >= 1)
        return messages.daysAgo(days);
    if (const qint64 hours = duration_cast<std::chrono::hours>(age).count(); hours >= 1)
        return messages.hoursAgo(hours);
    if (const qint64 minutes = duration_cast<std::chrono::minutes>(age).count(); minutes >= 1)
        return messages.minutesAgo(minutes);
    // A negative age lands here too, since no unit reaches 1.
    return underOneMinute;
}

QString bonusDurationText(const AppLocalizations& messages, double days)
{
    if (days >= 1)
        return messages.daysShort(compactNumber(days));
    const double hours = days * 24;
    // The unit is chosen before rounding: 0.03 days are 0.72 hours and give 43 minutes, but 0.0416
    // days give 60 minutes, not 1 hour.
    if (hours < 1)
        return messages.minutesShort(static_cast<qint64>(std::round(hours * 60))); // half away from zero
    return messages.hoursShort(compactNumber(hours));
}

} // namespace quorval
