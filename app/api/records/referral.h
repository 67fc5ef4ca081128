#pragma once

// The referral records: the user's own code (GET /affiliate), the downline
// by level (POST /affiliate), and the readers around the referral rule
// (GET /public/rule) and the referral statistics.

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct ReferralCode {
    std::int64_t id = 0;
    std::string code;
    std::int64_t tier = 0;
    std::int64_t totalCount = 0;
    std::int64_t totalCommission = 0;
    std::string status;
    DateTime createdAt;

    // Every key is required: the first absent one fails with AppException
    // "API missing required field: " + key, before any kind is tested.
    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static ReferralCode fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const ReferralCode&) const = default;
};

struct ReferralMember {
    std::int64_t id = 0;
    std::string code;
    std::string userId;
    std::optional<std::string> referrerId;
    std::int64_t count = 0;
    std::int64_t commission = 0;
    std::string status = "active";
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static ReferralMember fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const ReferralMember&) const = default;
};

struct Downline {
    std::int64_t levels = 0;
    // Element i holds the members at level i + 1.
    std::vector<std::vector<ReferralMember>> downline;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Downline fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Downline&) const = default;
};

// POST /affiliate
struct DownlineRequest {
    std::optional<std::int64_t> depth;

    Json toJson() const;
};

// The converter of GET /public/rule: the data's "rule" map, else the first
// of a non-empty "rules" list. Throws AppException "No rule found" when the
// answer holds neither.
Json unwrapReferralRule(const Json& data);

// The short domains of the rule's "referral_short_domains": each text, or
// each map's "domain" text, trimmed, empty ones dropped, in order.
std::vector<std::string> parseReferralDomains(const Json& value);

// The rule's pricing tables, process-wide and empty at start:
// displayPrices (plan name to a map of display prices in cents) and
// subscriptionPriceIds (plan name to price identifier).
const Json& displayPrices();
const Json& subscriptionPriceIds();

// Replaces each table with the rule's "display_prices" and
// "subscription_price_ids", in this order; an absent one empties its table.
// A value that is not a map throws RecordTypeError, the tables before it
// having been replaced.
void replaceReferralRuleTables(const Json& rule);
void clearReferralRuleTables();

// The referral figures that ApiProvider shows.
struct ReferralStats {
    // Every entry of the last statistics map, its value in text form.
    Json texts = Json::object();
    std::int64_t totalReferrals = 0;
    std::int64_t activeReferrals = 0;
    std::int64_t totalEarned = 0;
    std::int64_t pendingRewards = 0;
    std::string currentTier;
    std::string nextTier;
    std::int64_t referralsToNextTier = 0;
    double conversionRate = 0.0;

    bool operator==(const ReferralStats&) const = default;
};

// Takes a statistics map into the figures; an absent key leaves its figure
// as it was. A value of the wrong kind throws RecordTypeError with the
// figures before it already set.
void applyReferralStats(ReferralStats& stats, const Json& map);

} // namespace quorval
