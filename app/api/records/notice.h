#pragma once

// One notice of GET /notices. Read only.

#include "core/json_read.h"

#include <optional>
#include <string>

namespace quorval {

struct Notice {
    std::string id;
    std::string title;
    std::string content;
    std::string status = "published";
    // The start of the epoch when the backend gave no readable date.
    DateTime createdAt;
    std::optional<DateTime> updatedAt;
    bool isRead = false;

    static Notice fromJson(const Json& map);
    Notice asRead() const;
    bool operator==(const Notice&) const = default;
};

} // namespace quorval
