/*
 * Converts the account record between its JSON map and typed fields, with the device as a nested
 * record that does its own conversion. Entries outside the listed keys are carried along in
 * otherKeys.
 */
#include "api/records/user.h"

namespace quorval {

User User::fromJson(const Json& map)
{
    read::object(map, "a user");
    std::optional<Device> device;
    // Without the key the user simply has no device; a value that is there goes through the map
    // check before Device reads it.
    if (const Json* value = read::field(map, "device"))
        device = Device::fromJson(read::object(*value, "\"device\""));
    return User {
        .id = read::text(map, "id"),
        .email = read::string(map, "email"),
        .username = read::optString(map, "username"),
        .code = read::optString(map, "code"),
        .status = read::string(map, "status", "active"),
        .device = std::move(device),
        .createdAt = read::plainDate(map, "created_at"),
        .updatedAt = read::plainDate(map, "updated_at"),
        .otherKeys
        = read::unlisted(map, {"id", "email", "username", "code", "status", "device", "created_at", "updated_at"}),
    };
}

Json User::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["email"] = email;
    write::optional(map, "username", username);
    write::optional(map, "code", code);
    map["status"] = status;
    // The key is left out when there is no device, so reading the written map gives none again.
    if (device)
        map["device"] = device->toJson();
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

} // namespace quorval
