#pragma once

// The user's rating of the service (GET and POST /review).

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>

namespace quorval {

struct Rating {
    std::optional<std::int64_t> stars;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Rating fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Rating&) const = default;
};

} // namespace quorval
