#pragma once

#include <QString>

#include <chrono>

namespace quorval {

class AppLocalizations;

enum class PeriodUnit { day, hour, minute };

// A plan's period: the number, one space and the unit word for that number
// ("30 days", "1 день", "2 يومان").
QString periodText(const AppLocalizations& messages, qint64 count, PeriodUnit unit);

// The membership's time left in whole units: days when at least one whole
// day is left, else hours when at least one whole hour, else minutes.
QString timeLeftText(const AppLocalizations& messages, std::chrono::seconds left);

// The age of a reply or ticket in whole days, hours or minutes; under one
// minute the caller's own text.
QString ageText(const AppLocalizations& messages, std::chrono::seconds age, const QString& underOneMinute);

// A bonus's duration given in days: days from one day on, minutes under one
// hour (rounded half away from zero), hours in between; days and hours as
// a whole number when whole, else with one decimal ("1.5").
QString bonusDurationText(const AppLocalizations& messages, double days);

} // namespace quorval
