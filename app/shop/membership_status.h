#pragma once

// What the shop's membership card reads of a membership: expiry, time
// left, the period bar, titles and labels, and the plan its renew and
// upgrade buttons open. Time comes from nowUtc (core/elapsed_time.h).

#include "api/records/membership.h"
#include "core/json_read.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorval {

class AppLocalizations;

// True for an empty text, for one that does not read as a time (an expiry
// nobody can read is no membership to rely on), and once now is strictly
// after it. A text without a zone is UTC.
bool isMembershipExpired(const QString& expiry);
bool membershipIsExpired(const Membership& membership);
// "trial" and not expired.
bool membershipIsTrial(const Membership& membership);
// From now to the expiry, each the full count truncated; 0 when expired.
std::int64_t membershipDaysLeft(const Membership& membership);
std::int64_t membershipHoursLeft(const Membership& membership);
std::int64_t membershipMinutesLeft(const Membership& membership);

// D/M/YYYY of the UTC calendar day.
QString formatExpiryDate(const DateTime& time);
// Days left, else minutes under an hour, else hours.
QString membershipTimeLeftText(const AppLocalizations& messages, const Membership& membership);
// The share of the period still to run, 0..1: full at the last update,
// empty at the expiry; 0 when either text is empty or unreadable.
double membershipPeriodProgress(const QString& start, const QString& end);

// "<label> <suffix>" of the map's status (else status_label), or the
// generic title when it has neither.
QString membershipStatusTitle(const AppLocalizations& messages, const Json& membership);
// The localised active, expired or trial label; other texts unchanged.
QString membershipStatusLabel(const AppLocalizations& messages, const QString& status);

// The dearest entry; among equally dear ones the last. None for none.
std::optional<Json> pickDearestPlan(const std::vector<Json>& entries);

} // namespace quorval
