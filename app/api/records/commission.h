#pragma once

// Commissions credited to the user (POST /commission) and their summary
// (GET /commission). Amounts are in cents.

#include "api/records/json_read.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorval {

struct Commission {
    std::int64_t id = 0;
    std::int64_t affId = 0;
    std::int64_t srcId = 0;
    std::int64_t amount = 0;
    // Referral level of the source, 1 for the first level.
    std::int64_t distance = 0;
    DateTime createdAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Commission fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Commission&) const = default;
};

struct CommissionPage {
    std::int64_t total = 0;
    std::vector<Commission> commissions;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static CommissionPage fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const CommissionPage&) const = default;
};

struct CommissionSummary {
    std::int64_t totalEarned = 0;
    std::int64_t thisMonth = 0;
    std::int64_t totalCount = 0;
    std::int64_t totalCommission = 0;
    // Referral level to amount, in the backend's order.
    std::vector<std::pair<std::int64_t, std::int64_t>> byDistance;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static CommissionSummary fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const CommissionSummary&) const = default;
};

} // namespace quorval
