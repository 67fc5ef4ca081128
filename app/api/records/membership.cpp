/*
 * Reads a membership with its nested usage, writes both back, and answers two questions about
 * expiry. The expiry stays the backend's text in the record and is parsed on each expiresAt()
 * call, so writing the map returns that text unchanged. membershipNeverHeld works on the raw map
 * instead, where a missing or null expiry can still be told from other values.
 */
#include "api/records/membership.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quorval {

namespace {

// A missing "usage", or one that is not a map, gives the default usage instead of failing the
// whole membership.
MembershipUsage readUsage(const Json& map)
{
    const Json* usage = read::field(map, "usage");
    if (!usage || !usage->is_object())
        return {};
    MembershipUsage result;
    result.monthBytes = read::numberAsInt(*usage, "month_bytes");
    result.capBytes = read::numberAsInt(*usage, "cap_bytes");
    result.showWarning = read::boolean(*usage, "show_warning");
    result.overQuota = read::boolean(*usage, "over_quota");
    // Entries are taken in their text form whatever their JSON type. Anything but a list leaves
    // the countries empty.
    if (const Json* countries = read::field(*usage, "allowed_countries"); countries && countries->is_array())
        for (const Json& country : *countries)
            result.allowedCountries.push_back(jsonTextForm(country));
    result.resetsAt = read::text(*usage, "resets_at");
    result.otherKeys = read::unlisted(
        *usage, {"month_bytes", "cap_bytes", "show_warning", "over_quota", "allowed_countries", "resets_at"});
    return result;
}

} // namespace

Membership Membership::fromJson(const Json& map)
{
    read::object(map, "a membership");
    return Membership {
        .id = read::text(map, "id"),
        .status = read::string(map, "status", "inactive"),
        .expiredAt = read::text(map, "expired_at"),
        .updatedAt = read::text(map, "updated_at"),
        .paid = read::boolean(map, "paid"),
        .usage = readUsage(map),
        .otherKeys = read::unlisted(map, {"id", "status", "expired_at", "updated_at", "paid", "usage"}),
    };
}

Json Membership::toJson() const
{
    // "usage" is written even when the source map had none; it then holds zeros, false flags and
    // an empty country list.
    Json usageMap = Json::object();
    usageMap["month_bytes"] = usage.monthBytes;
    usageMap["cap_bytes"] = usage.capBytes;
    usageMap["show_warning"] = usage.showWarning;
    usageMap["over_quota"] = usage.overQuota;
    usageMap["allowed_countries"] = usage.allowedCountries;
    usageMap["resets_at"] = usage.resetsAt;
    write::unlisted(usageMap, usage.otherKeys);

    Json map = Json::object();
    map["id"] = id;
    map["status"] = status;
    map["expired_at"] = expiredAt;
    map["updated_at"] = updatedAt;
    map["paid"] = paid;
    map["usage"] = std::move(usageMap);
    write::unlisted(map, otherKeys);
    return map;
}

DateTime Membership::expiresAt() const
{
    if (expiredAt.empty())
        return DateTime::epoch();
    return tryParseUtcDate(expiredAt).value_or(DateTime::epoch());
}

bool membershipNeverHeld(const Json& map)
{
    const Json* status = read::field(map, "status");
    if (!map.is_object() || !status || !status->is_string())
        return false;
    const std::string& text = status->get_ref<const std::string&>();
    const std::string_view inactive = "inactive";
    // The ranges must also agree in length, so "Inactive" matches but "inactive " does not. Only
    // the backend's text is lowered, as the literal is lower-case already. The cast is needed
    // because tolower is undefined for negative char values.
    const bool isInactive = std::ranges::equal(
        text, inactive, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    const Json* expiry = read::field(map, "expired_at");
    // Absent, null and "" all mean no expiry. Any other value, even text that is no date, makes
    // the answer false, although expiresAt() would give the epoch for such text.
    return isInactive
        && (!expiry || expiry->is_null() || (expiry->is_string() && expiry->get_ref<const std::string&>().empty()));
}

} // namespace quorval
