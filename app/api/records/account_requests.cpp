/*
 * Builds the JSON bodies of the account calls and converts the sign-in answer in both directions.
 * The bodies that identify a device share writeDevice, so its three keys are spelt the same in
 * each. Values that may be absent go through write::optional, while direct assignments put the key
 * in the body even when the text is empty.
 */
#include "api/records/account_requests.h"

namespace quorval {

namespace {

// Adds the device keys at the top level of the body, next to the credentials, not in a nested map.
void writeDevice(Json& map, const DeviceFields& device)
{
    map["name"] = device.name;
    map["serial"] = device.serial;
    map["system"] = device.system;
}

} // namespace

AuthResult AuthResult::fromJson(const Json& map)
{
    read::object(map, "an authentication result");
    return AuthResult {
        .id = read::text(map, "id"),
        .token = read::string(map, "token"),
        .otherKeys = read::unlisted(map, {"id", "token"}),
    };
}

Json AuthResult::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["token"] = token;
    write::unlisted(map, otherKeys);
    return map;
}

DeviceFields DeviceFields::fromIdentity(const Json& identity)
{
    return DeviceFields {
        .name = read::text(identity, "name"),
        .serial = read::text(identity, "serial"),
        .system = read::text(identity, "system"),
    };
}

Json LoginRequest::toJson() const
{
    Json map = Json::object();
    write::optional(map, "email", email);
    write::optional(map, "username", username);
    map["password"] = password;
    writeDevice(map, device);
    return map;
}

Json RegisterRequest::toJson() const
{
    Json map = Json::object();
    write::optional(map, "email", email);
    write::optional(map, "username", username);
    // Optional here, unlike in the other account bodies, because a guest registration has no
    // password.
    write::optional(map, "password", password);
    writeDevice(map, device);
    write::optional(map, "code", code);
    write::optional(map, "referrer", referrer);
    return map;
}

Json PasswordResetRequest::toJson() const
{
    Json map = Json::object();
    map["email"] = email;
    map["password"] = password;
    writeDevice(map, device);
    write::optional(map, "code", code);
    return map;
}

Json DeleteAccountRequest::toJson() const
{
    Json map = Json::object();
    write::optional(map, "email", email);
    write::optional(map, "username", username);
    map["password"] = password;
    writeDevice(map, device);
    write::optional(map, "code", code);
    return map;
}

Json RatingRequest::toJson() const
{
    // The double braces make an object with one entry; with single braces the same pair would
    // become a two-element array.
    return Json {{"stars", stars}};
}

} // namespace quorval
