#pragma once

// A tunnel server, an element of "servers" of GET /public/server.

#include "api/records/json_read.h"

#include <cstdint>
#include <string>

namespace quorval {

struct Server {
    std::int64_t id = 0;
    std::string zone;
    std::string addr;
    std::string city;
    std::string country;
    std::string status = "active";
    bool premium = false;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Server fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Server&) const = default;
};

} // namespace quorval
