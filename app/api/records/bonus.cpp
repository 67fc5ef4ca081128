/*
 * Converts bonus records between JSON and their struct, and builds the claim body.
 */
#include "api/records/bonus.h"

namespace quorval {

Bonus Bonus::fromJson(const Json& map)
{
    read::object(map, "a bonus");
    return Bonus {
        .name = read::string(map, "name"),
        .days = read::real(map, "days"),
        .available = read::optBoolean(map, "available"),
        .claimed = read::optBoolean(map, "claimed"),
        .reason = read::optString(map, "reason"),
        .otherKeys = read::unlisted(map, {"name", "days", "available", "claimed", "reason"}),
    };
}

Json Bonus::toJson() const
{
    Json map = Json::object();
    map["name"] = name;
    map["days"] = days;
    // The three optional members are written only when set, so an absent \"claimed\" stays
    // distinct from false after a round trip.
    write::optional(map, "available", available);
    write::optional(map, "claimed", claimed);
    write::optional(map, "reason", reason);
    write::unlisted(map, otherKeys);
    return map;
}

Json BonusClaimRequest::toJson() const
{
    // Double braces give an object; single ones would give an array of two texts.
    return Json {{"name", name}};
}

} // namespace quorval
