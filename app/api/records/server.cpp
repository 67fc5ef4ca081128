#include "api/records/server.h"

namespace quorval {

Server Server::fromJson(const Json& map)
{
    read::object(map, "a server");
    return Server {
        .id = read::integer(map, "id"),
        .zone = read::string(map, "zone"),
        .addr = read::string(map, "addr"),
        .city = read::string(map, "city"),
        .country = read::string(map, "country"),
        .status = read::string(map, "status", "active"),
        .premium = read::boolean(map, "premium"),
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
