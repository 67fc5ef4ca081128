/*
 * Converts a rating to and from its JSON map. The stars and both dates are optional, so an empty
 * map reads as a rating without values, and keys not listed travel along in otherKeys.
 */
#include "api/records/rating.h"

namespace quorval {

Rating Rating::fromJson(const Json& map)
{
    read::object(map, "a rating");
    return Rating {
        .stars = read::optNumberAsInt(map, "stars"),
        .createdAt = read::optPlainDate(map, "created_at"),
        .updatedAt = read::optPlainDate(map, "updated_at"),
        .otherKeys = read::unlisted(map, {"stars", "created_at", "updated_at"}),
    };
}

Json Rating::toJson() const
{
    Json map = Json::object();
    write::optional(map, "stars", stars);
    write::optionalDate(map, "created_at", createdAt);
    write::optionalDate(map, "updated_at", updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

} // namespace quorval
