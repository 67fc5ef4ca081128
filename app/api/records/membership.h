#pragma once

// The data of GET /member: the membership with its monthly usage. Its
// written map is the form in which ApiService hands the membership on and
// in which the settings store caches it.

#include "core/json_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorval {

struct MembershipUsage {
    std::int64_t monthBytes = 0;
    std::int64_t capBytes = 0;
    bool showWarning = false;
    bool overQuota = false;
    std::vector<std::string> allowedCountries;
    std::string resetsAt;
    // The usage map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    bool operator==(const MembershipUsage&) const = default;
};

struct Membership {
    std::string id;
    std::string status = "inactive";
    // Kept as the backend's texts; see expiresAt().
    std::string expiredAt;
    std::string updatedAt;
    bool paid = false;
    MembershipUsage usage;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Membership fromJson(const Json& map);
    Json toJson() const;

    // The expiry as a point in time; the start of the epoch when there is
    // none, or when the text cannot be read (such a membership counts as
    // expired rather than failing whoever asks).
    DateTime expiresAt() const;

    bool operator==(const Membership&) const = default;
};

// Never bought nor granted: the backend's "inactive" without an expiry, as
// it answers for an account made a minute ago. Nothing has run out, so
// there is nothing to call expired.
bool membershipNeverHeld(const Json& map);

} // namespace quorval
