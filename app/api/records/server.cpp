/*
 * Converts a tunnel server between the backend's JSON map and the typed record. Reading and
 * writing use the same nine keys, and entries outside them travel in otherKeys, so they are still
 * there when the record is written again.
 */
#include "api/records/server.h"

namespace quorval {

namespace {

// Only a true flag makes a server premium; a flag of another kind must not
// cost the whole server list.
bool premiumFlag(const Json& map)
{
    const Json* flag = read::field(map, "premium");
    // The kind is tested before get<bool>(), which throws on anything but a boolean, so 1 or
    // "true" reads as not premium.
    return flag && flag->is_boolean() && flag->get<bool>();
}

} // namespace

Server Server::fromJson(const Json& map)
{
    read::object(map, "a server");
    // A key read here must also be in the unlisted list, or otherKeys would hold it a second time.
    return Server {
        .id = read::integer(map, "id"),
        .zone = read::string(map, "zone"),
        .addr = read::string(map, "addr"),
        .city = read::string(map, "city"),
        .country = read::string(map, "country"),
        .status = read::string(map, "status", "active"),
        .premium = premiumFlag(map),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .updatedAt = read::utcDateFromText(map, "updated_at"),
        .otherKeys = read::unlisted(
            map, {"id", "zone", "addr", "city", "country", "status", "premium", "created_at", "updated_at"}),
    };
}

Json Server::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["zone"] = zone;
    map["addr"] = addr;
    map["city"] = city;
    map["country"] = country;
    map["status"] = status;
    map["premium"] = premium;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

} // namespace quorval
