/*
 * Converts commissions, pages of them and their summary between JSON and structs. Each reader
 * first checks that it was given a map, then reads the listed keys and keeps the rest in
 * otherKeys, which the writer adds last. A page hands each of its entries to the Commission
 * reader, so one entry that fails to read fails the whole page. The summary needs more work, since
 * its levels arrive as text keys and are held as numbers.
 */
#include "api/records/commission.h"

#include "api/records/app_exception.h"

#include <unordered_map>

namespace quorval {

Commission Commission::fromJson(const Json& map)
{
    read::object(map, "a commission");
    return Commission {
        .id = read::integer(map, "id"),
        .affId = read::integer(map, "aff_id"),
        .srcId = read::integer(map, "src_id"),
        .amount = read::integer(map, "amount"),
        .distance = read::integer(map, "distance"),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .otherKeys = read::unlisted(map, {"id", "aff_id", "src_id", "amount", "distance", "created_at"}),
    };
}

Json Commission::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["aff_id"] = affId;
    map["src_id"] = srcId;
    map["amount"] = amount;
    map["distance"] = distance;
    map["created_at"] = write::date(createdAt);
    write::unlisted(map, otherKeys);
    return map;
}

CommissionPage CommissionPage::fromJson(const Json& map)
{
    read::object(map, "a commission page");
    CommissionPage page;
    // The total is taken as sent and is not compared with the number of entries in this page.
    page.total = read::integer(map, "total");
    for (const Json& item : read::mapList(map, "commissions"))
        page.commissions.push_back(Commission::fromJson(item));
    page.otherKeys = read::unlisted(map, {"total", "commissions"});
    return page;
}

Json CommissionPage::toJson() const
{
    Json items = Json::array();
    for (const Commission& commission : commissions)
        items.push_back(commission.toJson());
    Json map = Json::object();
    map["total"] = total;
    map["commissions"] = std::move(items);
    write::unlisted(map, otherKeys);
    return map;
}

CommissionSummary CommissionSummary::fromJson(const Json& map)
{
    read::object(map, "a commission summary");
    CommissionSummary summary;
    summary.totalEarned = read::integer(map, "total_earned");
    summary.thisMonth = read::integer(map, "this_month");
    summary.totalCount = read::integer(map, "total_count");
    summary.totalCommission = read::integer(map, "total_commission");
    // Without this key byDistance stays empty, and toJson then writes an empty object.
    if (const Json* levels = read::field(map, "by_distance")) {
        read::object(*levels, "\"by_distance\"");
        // Maps each level to its index in byDistance, so a repeated level is found without a
        // search while the vector keeps the order of first appearance.
        std::unordered_map<std::int64_t, std::size_t> position;
        for (const auto& [key, value] : levels->items()) {
            const auto level = parseDecimalInt(key);
            // One key that is not a decimal integer rejects the whole summary.
            if (!level)
                throw RecordFormatError("Invalid referral level: " + key);
            // A null amount counts as 0; other values must pass the integer reader.
            const std::int64_t amount = value.is_null() ? 0 : read::integerValue(value, "\"by_distance\"");
            // "1" and "01" name one level; the later amount wins, as in a map.
            const auto [it, added] = position.try_emplace(*level, summary.byDistance.size());
            // The index recorded for a new level is the vector's size before the append, which is
            // the slot emplace_back fills. If \"1\" with 500 is followed by \"01\" with 300, the
            // second finds index 0 and the result is the single pair (1, 300).
            if (added)
                summary.byDistance.emplace_back(*level, amount);
            else
                summary.byDistance[it->second].second = amount;
        }
    }
    summary.otherKeys
        = read::unlisted(map, {"total_earned", "this_month", "total_count", "total_commission", "by_distance"});
    return summary;
}

Json CommissionSummary::toJson() const
{
    Json levels = Json::object();
    // Levels go back as plain decimal text, so a key read as \"01\" is written as \"1\".
    for (const auto& [level, amount] : byDistance)
        levels[std::to_string(level)] = amount;
    Json map = Json::object();
    map["total_earned"] = totalEarned;
    map["this_month"] = thisMonth;
    map["total_count"] = totalCount;
    map["total_commission"] = totalCommission;
    map["by_distance"] = std::move(levels);
    write::unlisted(map, otherKeys);
    return map;
}

} // namespace quorval
