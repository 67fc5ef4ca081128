#pragma once

// The signed-in account, the data of POST /user. ApiService keeps the
// signed-in user as this record's written map.

#include "api/records/device.h"
#include "api/records/json_read.h"

#include <optional>
#include <string>

namespace quorval {

struct User {
    std::string id;
    std::string email;
    std::optional<std::string> username;
    std::optional<std::string> code;
    std::string status = "active";
    std::optional<Device> device;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static User fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const User&) const = default;
};

} // namespace quorval
