/*
 * Reads and writes the referral records: the user's code, its members and the downline levels. It
 * also unwraps the referral rule, holds two of the rule's tables for the whole process, and merges
 * statistics into an existing record. The tables are empty until replaceReferralRuleTables fills
 * them from a rule, and clearReferralRuleTables empties them again; the two getters hand out
 * references to this shared state.
 */
#include "api/records/referral.h"

#include "core/app_exception.h"

#include <QString>

#include <array>

namespace quorval {

namespace {

struct RuleTables {
    Json displayPrices = Json::object();
    Json subscriptionPriceIds = Json::object();
};

// The one instance is built on first use, so it does not depend on the order in which other static
// objects are initialised.
RuleTables& ruleTables()
{
    static RuleTables tables;
    return tables;
}

// A rule without the key gives an empty table, not a failure.
Json tableFrom(const Json& rule, std::string_view key)
{
    const Json* value = read::field(rule, key);
    if (!value)
        return Json::object();
    return read::object(*value, "\"" + std::string(key) + "\"");
}

std::string trimmed(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toStdString();
}

// Null becomes "" here instead of going through jsonTextForm like the other values.
std::string textOrEmpty(const Json& value)
{
    return value.is_null() ? std::string() : jsonTextForm(value);
}

} // namespace

ReferralCode ReferralCode::fromJson(const Json& map)
{
    read::object(map, "a referral code");
    // These keys are checked before anything is read, in this order, and the first one missing is
    // named in the exception: a map lacking both "tier" and "status" reports "tier".
    // ReferralMember has no such check and leaves missing keys to its readers.
    constexpr std::array<const char*, 7> required {
        "id", "code", "tier", "total_count", "total_commission", "status", "created_at"};
    for (const char* key : required)
        if (!read::field(map, key))
            throw AppException(std::string("API missing required field: ") + key);
    return ReferralCode {
        .id = read::integer(map, "id"),
        .code = read::string(map, "code"),
        .tier = read::integer(map, "tier"),
        .totalCount = read::integer(map, "total_count"),
        .totalCommission = read::integer(map, "total_commission"),
        .status = read::string(map, "status"),
        .createdAt = read::utcDate(map, "created_at"),
        .otherKeys
        = read::unlisted(map, {"id", "code", "tier", "total_count", "total_commission", "status", "created_at"}),
    };
}

Json ReferralCode::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["code"] = code;
    map["tier"] = tier;
    map["total_count"] = totalCount;
    map["total_commission"] = totalCommission;
    map["status"] = status;
    map["created_at"] = write::date(createdAt);
    write::unlisted(map, otherKeys);
    return map;
}

ReferralMember ReferralMember::fromJson(const Json& map)
{
    read::object(map, "a referral member");
    return ReferralMember {
        .id = read::integer(map, "id"),
        .code = read::string(map, "code"),
        .userId = read::text(map, "user_id"),
        .referrerId = read::optText(map, "referrer_id"),
        .count = read::integer(map, "count"),
        .commission = read::integer(map, "commission"),
        .status = read::string(map, "status", "active"),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .updatedAt = read::utcDateFromText(map, "updated_at"),
        .otherKeys = read::unlisted(
            map, {"id", "code", "user_id", "referrer_id", "count", "commission", "status", "created_at", "updated_at"}),
    };
}

Json ReferralMember::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["code"] = code;
    map["user_id"] = userId;
    write::optional(map, "referrer_id", referrerId);
    map["count"] = count;
    map["commission"] = commission;
    map["status"] = status;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

Downline Downline::fromJson(const Json& map)
{
    read::object(map, "a downline");
    Downline result;
    // The level count comes from its own key and is not compared with the length of the list
    // below.
    result.levels = read::integer(map, "levels");
    for (const Json& level : read::list(map, "downline")) {
        std::vector<ReferralMember> members;
        // A null level still adds an empty entry, so positions keep their meaning: [[a], null,
        // [b]] gives three levels with b in the third. Any other value that is not a list throws.
        if (!level.is_null()) {
            if (!level.is_array())
                throw RecordTypeError("expected a list of members for a level of \"downline\"");
            for (const Json& member : level)
                members.push_back(ReferralMember::fromJson(read::object(member, "a referral member")));
        }
        result.downline.push_back(std::move(members));
    }
    // The referral statistics come with the downline.
    result.otherKeys = read::unlisted(map, {"levels", "downline"});
    return result;
}

Json Downline::toJson() const
{
    // Every level is written as a list, so one that was read from null comes back as [].
    Json levelsList = Json::array();
    for (const auto& members : downline) {
        Json level = Json::array();
        for (const ReferralMember& member : members)
            level.push_back(member.toJson());
        levelsList.push_back(std::move(level));
    }
    Json map = Json::object();
    map["levels"] = levels;
    map["downline"] = std::move(levelsList);
    write::unlisted(map, otherKeys);
    return map;
}

Json DownlineRequest::toJson() const
{
    Json map = Json::object();
    write::optional(map, "depth", depth);
    return map;
}

Json unwrapReferralRule(const Json& data)
{
    read::object(data, "the rule answer");
    // "rule" takes precedence over "rules", of which just the first entry is used. An answer with
    // neither, or with an empty "rules" list, ends in the exception.
    if (const Json* rule = read::field(data, "rule"))
        return read::object(*rule, "\"rule\"");
    const auto rules = read::list(data, "rules");
    if (!rules.empty())
        return read::object(rules.front(), "\"rules\"");
    throw AppException("No rule found");
}

std::vector<std::string> parseReferralDomains(const Json& value)
{
    std::vector<std::string> domains;
    if (!value.is_array())
        return domains;
    for (const Json& element : value) {
        // An entry may be a plain string or a map with a "domain" string. Others are skipped, as
        // is blank text: [" one ", {"domain": "two"}, 5, "  "] gives "one" and "two". Order and
        // duplicates are kept.
        const Json* entry = element.is_object() ? read::field(element, "domain") : &element;
        if (!entry || !entry->is_string())
            continue;
        std::string domain = trimmed(entry->get<std::string>());
        if (!domain.empty())
            domains.push_back(std::move(domain));
    }
    return domains;
}

// The reference stays valid for the process, but its contents change when the tables are replaced
// or cleared. Copy whatever must outlast that; the same holds for subscriptionPriceIds().
const Json& displayPrices()
{
    return ruleTables().displayPrices;
}

const Json& subscriptionPriceIds()
{
    return ruleTables().subscriptionPriceIds;
}

// Replaces both tables and merges nothing: a key missing from the new rule empties its table, and
// no entry of the earlier rule remains.
void replaceReferralRuleTables(const Json& rule)
{
    ruleTables().displayPrices = tableFrom(rule, "display_prices");
    ruleTables().subscriptionPriceIds = tableFrom(rule, "subscription_price_ids");
}

void clearReferralRuleTables()
{
    ruleTables() = RuleTables {};
}

// Treats the two halves of the statistics differently. The texts are replaced as a whole by the
// answer's entries, while a typed figure changes just when its key is present. An answer of
// {"total_earned": 500} leaves a single text and sets totalEarned to 500, with the other figures
// as they were.
void applyReferralStats(ReferralStats& stats, const Json& map)
{
    read::object(map, "the referral statistics");
    Json texts = Json::object();
    // The answer's keys are distinct already: appended without the object's
    // search of its keys, which would cost the answer's width for each one.
    auto& members = texts.get_ref<Json::object_t&>();
    // emplace_back works because this Json type stores an object as a sequence of pairs in
    // insertion order; with a sorted map as object type this would not compile.
    for (const auto& [key, value] : map.items())
        members.emplace_back(key, textOrEmpty(value));
    // Assigned after the loop, so a failure while building the texts leaves the old ones in place.
    stats.texts = std::move(texts);

    // Pairs a key with its figure and the reader for its type. The presence test keeps a missing
    // key from overwriting the figure with the reader's fallback.
    const auto take = [&](const char* key, auto& figure, auto reader) {
        if (read::field(map, key))
            figure = reader(map, key);
    };
    // The readers also accept a fallback argument elsewhere; these wrappers fix the form with two
    // arguments that take() calls.
    const auto integer = [](const Json& m, const char* key) { return read::integer(m, key); };
    const auto string = [](const Json& m, const char* key) { return read::string(m, key); };
    take("total_referrals", stats.totalReferrals, integer);
    take("active_referrals", stats.activeReferrals, integer);
    take("total_earned", stats.totalEarned, integer);
    take("pending_rewards", stats.pendingRewards, integer);
    take("current_tier", stats.currentTier, string);
    take("next_tier", stats.nextTier, string);
    take("referrals_to_next_tier", stats.referralsToNextTier, integer);
    // Any number: a whole rate such as 0 is as valid as 0.25.
    take("conversion_rate", stats.conversionRate, [](const Json& m, const char* key) { return read::real(m, key); });
}

} // namespace quorval
