#pragma once

// A bonus the user can claim, or a public bonus offer.

#include "api/records/json_read.h"

#include <optional>
#include <string>

namespace quorval {

struct Bonus {
    std::string name;
    double days = 0.0;
    std::optional<bool> available;
    std::optional<bool> claimed;
    std::optional<std::string> reason;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Bonus fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Bonus&) const = default;
};

// POST /bonus
struct BonusClaimRequest {
    std::string name;

    Json toJson() const;
};

} // namespace quorval
