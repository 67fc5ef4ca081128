/*
 * Judges a membership against the backend's clock and words the result for display. The day, hour
 * and minute counts share one time-left helper, and the remaining-time text picks its unit from
 * them. The clock is read anew in each call, so two results can stem from slightly different
 * moments. Status wording and the choice of a plan work on loose Json and need no clock.
 */
#include "shop/membership_status.h"

#include "core/backend_time.h"
#include "core/elapsed_time.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <chrono>

namespace quorval {

namespace {

using namespace std::chrono;

std::optional<DateTime> readUtc(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Kept in a named variable because the string_view points into it while the date is parsed.
    const std::string utf8 = text.toStdString();
    return tryParseUtcDate(std::string_view(utf8));
}

// From now to the expiry; zero or less once expired.
microseconds timeLeft(const Membership& membership)
{
    // An unreadable expiry counts as expired, so it ends here and expiresAt() is not asked.
    if (membershipIsExpired(membership))
        return microseconds::zero();
    return membership.expiresAt().time - BackendTime::instance().now();
}

double priceOf(const Json& entry)
{
    const auto it = entry.is_object() ? entry.find("price") : entry.end();
    // A price that is missing or not a number counts as 0.0.
    return entry.is_object() && it != entry.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

bool isMembershipExpired(const QString& expiry)
{
    const auto end = readUtc(expiry);
    // By the backend's clock when the local one is wrong.
    return !end || BackendTime::instance().now() > end->time;
}

bool membershipIsExpired(const Membership& membership)
{
    return isMembershipExpired(QString::fromStdString(membership.expiredAt));
}

bool membershipIsTrial(const Membership& membership)
{
    return membership.status == "trial" && !membershipIsExpired(membership);
}

std::int64_t membershipDaysLeft(const Membership& membership)
{
    // The cast cuts toward zero: 47 hours left give 1 day.
    return duration_cast<days>(timeLeft(membership)).count();
}

std::int64_t membershipHoursLeft(const Membership& membership)
{
    return duration_cast<hours>(timeLeft(membership)).count();
}

std::int64_t membershipMinutesLeft(const Membership& membership)
{
    return duration_cast<minutes>(timeLeft(membership)).count();
}

QString formatExpiryDate(const DateTime& time)
{
    // floor keeps a moment before 1970 on its own day, where a cast would move it to the next one.
    const year_month_day date {floor<days>(time.time)};
    return QStringLiteral("%1/%2/%3").arg(unsigned(date.day())).arg(unsigned(date.month())).arg(int(date.year()));
}

QString membershipTimeLeftText(const AppLocalizations& messages, const Membership& membership)
{
    if (const auto daysLeft = membershipDaysLeft(membership); daysLeft > 0)
        return messages.daysRemaining(daysLeft);
    // Reached with less than a day left. 90 minutes give 1 hour and go on to the hours text; an
    // expired membership gives 0 hours and reads as 0 minutes.
    if (membershipHoursLeft(membership) < 1)
        return messages.minutesRemaining(membershipMinutesLeft(membership));
    return messages.hoursRemaining(membershipHoursLeft(membership));
}

double membershipPeriodProgress(const QString& start, const QString& end)
{
    const auto from = readUtc(start);
    const auto to = readUtc(end);
    if (!from || !to)
        return 0.0;
    const auto now = BackendTime::instance().now();
    if (now >= to->time)
        return 0.0;
    if (now <= from->time)
        return 1.0;
    const auto total = duration_cast<milliseconds>(to->time - from->time).count();
    // Now lies strictly between start and end here, so the total is 0 only for a period shorter
    // than a millisecond; the check prevents a division by zero.
    if (total <= 0)
        return 0.0;
    const auto passed = duration_cast<milliseconds>(now - from->time).count();
    // 10 days into a 30-day period give 1 - 10/30, about 0.67.
    return std::clamp(1.0 - double(passed) / double(total), 0.0, 1.0);
}

QString membershipStatusTitle(const AppLocalizations& messages, const Json& membership)
{
    std::optional<std::string> status = read::optString(membership, "status");
    if (!status)
        status = read::optString(membership, "status_label");
    if (!status)
        return messages.membershipStatus();
    // One whole message per known status: a status word glued to the
    // suffix reads wrong in most languages.
    const QString text = QString::fromStdString(*status);
    const QString lower = text.toLower();
    if (lower == QLatin1String("active"))
        return messages.membershipTitleActive();
    if (lower == QLatin1String("expired"))
        return messages.membershipTitleExpired();
    if (lower == QLatin1String("trial"))
        return messages.membershipTitleTrial();
    if (lower == QLatin1String("inactive"))
        return messages.membershipTitleInactive();
    // Active, expired and trial have returned above, so the label is the text in its own case:
    // "Paused" is followed by a space and the localised membership word.
    return membershipStatusLabel(messages, text) + QLatin1Char(' ') + messages.membership();
}

QString membershipStatusLabel(const AppLocalizations& messages, const QString& status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("active"))
        return messages.active();
    if (lower == QLatin1String("expired"))
        return messages.expired();
    if (lower == QLatin1String("trial"))
        return messages.trial();
    return status;
}

std::optional<Json> pickDearestPlan(const std::vector<Json>& entries)
{
    if (entries.empty())
        return std::nullopt;
    // A pointer walks the list, so only the winner is copied. Prices 5, 9, 9 end on the third
    // entry.
    const Json* dearest = &entries.front();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The kept one stays only when strictly dearer: a later tie wins.
        if (!(priceOf(*dearest) > priceOf(entries[i])))
            dearest = &entries[i];
    }
    return *dearest;
}

} // namespace quorval
