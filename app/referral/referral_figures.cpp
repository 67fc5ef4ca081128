/*
 * Turns the loosely typed JSON of the referral programme into figures, names, colours and icons
 * ready for display. buildTiersView combines rewards, commission statistics and member counts into
 * the open levels and the next tier; rankDownline orders team members by commission, and
 * commissionRow prepares one commission record. All three read numbers through jsonNumber and its
 * wrappers, which replace a missing or mistyped value with a fallback. Tiers and distances count
 * from 1 but array positions from 0, so conversions between the two run throughout.
 */
#include "referral/referral_figures.h"

#include <algorithm>
#include <cmath>

namespace quorval {

namespace {

constexpr int kIconMedal = 0xF5A2;
constexpr int kIconGlobe = 0xF0AC;
const QColor kGrey(0x9E, 0x9E, 0x9E);

const std::array<QColor, 5> kLevelColors = {QColor(0x07, 0x5A, 0x4C), QColor(0x13, 0x79, 0x5B),
    QColor(0x15, 0x9E, 0x9A), QColor(0x3B, 0xBF, 0xB2), QColor(0x79, 0xD7, 0xCC)};
// A person, two people, a group, a handshake, a globe.
constexpr std::array<int, 5> kLevelIcons = {0xF007, 0xF500, 0xF0C0, 0xF2B5, kIconGlobe};

// Goes through a double and drops the fraction, so 7.9 gives 7; an infinity or NaN gives the
// fallback, as converting it to an integer is undefined.
std::int64_t jsonInteger(const ReferralJson& value, std::int64_t fallback)
{
    const double number = jsonNumber(value, static_cast<double>(fallback));
    return std::isfinite(number) ? static_cast<std::int64_t>(number) : fallback;
}

} // namespace

const std::array<TierStyle, 5>& tierStyles()
{
    static const std::array<TierStyle, 5> styles = {{
        {QStringLiteral("Bronze"), QStringLiteral("workspace_premium"), QColor(0x8B, 0x69, 0x14)},
        {QStringLiteral("Silver"), QStringLiteral("military_tech"), QColor(0x60, 0x7D, 0x8B)},
        {QStringLiteral("Gold"), QStringLiteral("emoji_events"), QColor(0xD4, 0xAF, 0x37)},
        {QStringLiteral("Platinum"), QStringLiteral("stars"), QColor(0x9C, 0x27, 0xB0)},
        {QStringLiteral("Diamond"), QStringLiteral("diamond"), QColor(0x00, 0xBC, 0xD4)},
    }};
    return styles;
}

int tierIconForName(const QString& iconName)
{
    if (iconName == QLatin1String("workspace_premium"))
        return 0xF559; // award
    if (iconName == QLatin1String("military_tech"))
        return kIconMedal;
    if (iconName == QLatin1String("emoji_events"))
        return 0xF091; // trophy
    if (iconName == QLatin1String("stars"))
        return 0xF005; // star
    if (iconName == QLatin1String("diamond"))
        return 0xF3A5; // gem
    return kIconMedal;
}

bool isStandardTierName(const QString& name)
{
    return std::any_of(tierStyles().begin(), tierStyles().end(), [&](const TierStyle& s) { return s.name == name; });
}

// Tiers outside 1 to 5 take the nearest end: 0 gives index 0, 3 gives 2 and 9 gives 4.
int tierStyleIndex(std::int64_t tier)
{
    return static_cast<int>(std::clamp<std::int64_t>(tier - 1, 0, 4));
}

// Takes a level counted from 1, unlike levelIcon, which takes a position counted from 0; for the
// same level, buildTiersView passes position + 1 here and position there.
QColor levelColor(std::int64_t level)
{
    if (level >= 1 && level <= 5)
        return kLevelColors[static_cast<size_t>(level - 1)];
    return kGrey;
}

int levelIcon(int position)
{
    return position >= 0 && position < 5 ? kLevelIcons[static_cast<size_t>(position)] : kIconGlobe;
}

// Text isn't parsed: the string "5" gives the fallback, just as null or a boolean does.
double jsonNumber(const ReferralJson& value, double fallback)
{
    if (value.is_number_integer())
        return static_cast<double>(value.get<std::int64_t>());
    if (value.is_number())
        return value.get<double>();
    return fallback;
}

double jsonNumberAt(const ReferralJson& map, const char* key, double fallback)
{
    if (!map.is_object())
        return fallback;
    const auto found = map.find(key);
    return found == map.end() ? fallback : jsonNumber(*found, fallback);
}

double referBonusDays(const std::vector<ReferralJson>& bonuses)
{
    for (const ReferralJson& bonus : bonuses) {
        if (!bonus.is_object())
            continue;
        const auto name = bonus.find("name");
        if (name == bonus.end() || !name->is_string() || name->get<std::string>() != "refer_bonus")
            continue;
        const auto days = bonus.find("days");
        // The first entry named refer_bonus decides, even when its days are missing or no number;
        // it then counts as 1 and later entries aren't looked at.
        return days != bonus.end() && days->is_number() ? jsonNumber(*days, 1) : 1.0;
    }
    return 1.0;
}

double requirementProgress(double total, double threshold)
{
    // A requirement of nothing is met however little there is.
    if (!(threshold > 0))
        return 1.0;
    const double ratio = total / threshold;
    // A quotient that overflows to infinity counts as full and NaN as empty. Otherwise 20 of 50
    // gives 0.4, 60 of 50 gives 1 and a negative total gives 0.
    return std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : (ratio > 0 ? 1.0 : 0.0);
}

TiersView buildTiersView(const TiersInput& input)
{
    TiersView view;
    view.firstCommissionPercent = input.firstCommissionPercent;
    if (input.rewards.empty())
        return view;
    view.hasRules = true;

    const std::int64_t tier = input.tier;
    const int tierIndex = tierStyleIndex(tier);
    const std::size_t count = input.rewards.size();
    // With fewer rewards than the tier calls for, the last one stands in: tier 5 with three
    // rewards gives index 4 and so uses the third.
    const ReferralJson& current = static_cast<std::size_t>(tierIndex) < count
        ? input.rewards[static_cast<size_t>(tierIndex)]
        : input.rewards.back();

    // Indexed by level position: the direct rate comes first and the indirect ones follow, so
    // rates[2] is the second indirect rate. The direct slot is filled even when the reward is no
    // object, so there is at least one rate.
    std::vector<std::int64_t> rates;
    rates.push_back(current.is_object() ? jsonInteger(current.value("direct_commission", ReferralJson()), 0) : 0);
    if (current.is_object()) {
        const auto indirect = current.find("indirect_commission");
        if (indirect != current.end() && indirect->is_array())
            for (const ReferralJson& rate : *indirect)
                rates.push_back(jsonInteger(rate, 0));
    }

    const double totalEarned = jsonNumberAt(input.commissionStats, "total_earned", 0);
    std::map<std::int64_t, double> byDistance;
    if (input.commissionStats.is_object()) {
        const auto found = input.commissionStats.find("by_distance");
        if (found != input.commissionStats.end() && found->is_object()) {
            for (auto it = found->begin(); it != found->end(); ++it) {
                // Keys are distances written as text: " 2 " is read as 2, and a key that is no
                // whole number is left out.
                bool ok = false;
                const std::int64_t level = QString::fromStdString(it.key()).trimmed().toLongLong(&ok);
                if (ok)
                    byDistance[level] = jsonNumber(it.value(), 0);
            }
        }
    }
    std::int64_t totalMembers = 0;
    for (const auto& [level, members] : input.levelCounts)
        totalMembers += members;

    for (std::size_t i = 0; i < rates.size(); ++i) {
        // A tier opens at most as many levels as its number: tier 3 with five rates lists
        // positions 0 to 2.
        if (static_cast<std::int64_t>(i) >= tier)
            break;
        const int position = static_cast<int>(i);
        ReferralLevelView level;
        level.position = position;
        level.name = position < 5 ? input.levelNames[i]
                                  : input.levelNames[0] + QStringLiteral(" L") + QString::number(position + 1);
        const auto members = input.levelCounts.find(position);
        level.members = members == input.levelCounts.end() ? 0 : members->second;
        const auto fresh = input.newThisMonth.find(position);
        level.newThisMonth = fresh == input.newThisMonth.end() ? 0 : fresh->second;
        // Earnings are keyed by distance from 1, whereas the two member maps are keyed by position
        // from 0, so position 0 reads distance 1 here.
        const auto earned = byDistance.find(position + 1);
        level.commissionCents = earned == byDistance.end() ? 0 : earned->second;
        level.commissionRate = rates[i];
        level.icon = levelIcon(position);
        level.color = levelColor(position + 1);
        view.levels.push_back(level);
    }

    const std::size_t nextIndex = static_cast<std::size_t>(tierIndex) + 1;
    // With five rewards, tiers 2 to 4 get a next tier. Tier 2 has tierIndex 1, so nextIndex 2
    // picks the third reward.
    if (tier > 1 && tier < static_cast<std::int64_t>(count) && nextIndex < count) {
        const ReferralJson& nextReward = input.rewards[nextIndex];
        NextTierView next;
        next.styleIndex = std::min<int>(tierIndex + 1, 4);
        if (nextReward.is_object()) {
            const auto name = nextReward.find("name");
            if (name != nextReward.end() && name->is_string())
                next.name = QString::fromStdString(name->get<std::string>());
            const auto threshold = nextReward.find("threshold");
            // The threshold is either an object with member and commission limits or a bare member
            // count; in the second case commissionThreshold keeps its initial value.
            if (threshold != nextReward.end() && threshold->is_object()) {
                next.memberThreshold = jsonInteger(threshold->value("member", ReferralJson()), 50);
                next.commissionThreshold = jsonNumberAt(*threshold, "commission", 50000);
            } else if (threshold != nextReward.end()) {
                next.memberThreshold = jsonInteger(*threshold, 50);
            }
        }
        next.totalMembers = totalMembers;
        next.totalEarned = totalEarned;
        next.membersMet = totalMembers >= next.memberThreshold;
        next.commissionMet = totalEarned >= next.commissionThreshold;
        next.memberProgress
            = requirementProgress(static_cast<double>(totalMembers), static_cast<double>(next.memberThreshold));
        next.commissionProgress = requirementProgress(totalEarned, next.commissionThreshold);
        view.next = next;
    }
    return view;
}

std::vector<TeamEntry> rankDownline(const ReferralJson& downlineData, std::size_t limit)
{
    std::vector<TeamEntry> entries;
    if (!downlineData.is_object())
        return entries;
    const auto levels = downlineData.find("downline");
    if (levels == downlineData.end() || !levels->is_array())
        return entries;
    std::int64_t distance = 0;
    for (const ReferralJson& level : *levels) {
        // Counted before the type check, so a malformed level still uses up its distance and the
        // levels after it keep theirs.
        ++distance;
        if (!level.is_array())
            continue;
        for (const ReferralJson& member : level) {
            if (!member.is_object())
                continue;
            entries.push_back({recordId(member), distance, jsonInteger(member.value("count", ReferralJson()), 0),
                jsonNumberAt(member, "commission", 0)});
        }
    }
    // Stable, so members with equal commission stay in input order, nearer distances first. The
    // cut to `limit` has to come after it to keep the highest earners.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TeamEntry& a, const TeamEntry& b) { return a.commission > b.commission; });
    if (entries.size() > limit)
        entries.resize(limit);
    return entries;
}

// Ids may come as strings or integers: 17 and "17" give the same text, and other types give an
// empty string.
QString recordId(const ReferralJson& record)
{
    if (!record.is_object())
        return {};
    const auto found = record.find("id");
    if (found == record.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer())
        return QString::number(found->get<std::int64_t>());
    return {};
}

QDateTime parseCommissionTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return time;
}

// For example, 23:30 on 5 March at offset -02:00 is 01:30 on 6 March in UTC, so the 6th is shown.
QString formatCommissionDate(const QDateTime& created, const QStringList& months)
{
    if (!created.isValid())
        return {};
    // A time with a zone or offset shows its UTC day; one without shows its
    // own parts, never the local zone's view of them.
    const QDate date = created.timeSpec() == Qt::LocalTime ? created.date() : created.toUTC().date();
    // Months count from 1 and the list from 0, so March reads index 2; a list that is too short
    // gives an empty name.
    const QString month = months.value(date.month() - 1);
    return QString::number(date.day()) + u' ' + month + u' ' + QString::number(date.year());
}

CommissionRow commissionRow(const ReferralJson& record, const QStringList& months)
{
    CommissionRow row;
    row.amount = jsonNumberAt(record, "amount", 0);
    // A record without a distance counts as distance 1, badge D1; a distance of 9 gives D9 in
    // grey.
    const std::int64_t distance = record.is_object() ? jsonInteger(record.value("distance", ReferralJson()), 1) : 1;
    row.badge = QStringLiteral("D") + QString::number(distance);
    row.color = levelColor(distance);
    QString created;
    if (record.is_object()) {
        const auto found = record.find("created_at");
        if (found != record.end() && found->is_string())
            created = QString::fromStdString(found->get<std::string>());
    }
    row.date = formatCommissionDate(parseCommissionTime(created), months);
    return row;
}

} // namespace quorval
