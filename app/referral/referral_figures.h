#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace quorval {

// What the tiers, team and earnings tabs compute from the provider's
// referral data; pure, so the tabs are functions of what it holds.

using ReferralJson = nlohmann::ordered_json;

struct TierStyle {
    QString name;
    QString icon;
    QColor color;
};

// Bronze, Silver, Gold, Platinum, Diamond.
const std::array<TierStyle, 5>& tierStyles();
// The icon font's code point for a style's icon name; a medal for others.
int tierIconForName(const QString& iconName);
// Whether `tierDisplayName` translates the name: exactly one of the five.
bool isStandardTierName(const QString& name);

// The style of a tier (1 based), clamped to the five.
int tierStyleIndex(std::int64_t tier);

// The colour of a level (1 based) in the palette; grey beyond 5 and, for
// records without a level, below 1.
QColor levelColor(std::int64_t level);
// The palette icon of a level position (from 0); the globe beyond 5.
int levelIcon(int position);

// The bonus days the poster card offers: the "days" of the first
// "refer_bonus" map, 1 when there is none or it is not a number.
double referBonusDays(const std::vector<ReferralJson>& bonuses);

struct ReferralLevelView {
    int position = 0; // from 0
    QString name;
    std::int64_t members = 0;
    std::int64_t newThisMonth = 0;
    double commissionCents = 0;
    std::int64_t commissionRate = 0;
    int icon = 0;
    QColor color;
};

struct NextTierView {
    int styleIndex = 0;
    QString name;
    std::int64_t totalMembers = 0;
    std::int64_t memberThreshold = 50;
    double totalEarned = 0;
    double commissionThreshold = 50000;
    bool membersMet = false;
    bool commissionMet = false;
    // 0 to 1, never NaN; a requirement of 0 or less is met with a full bar.
    double memberProgress = 0;
    double commissionProgress = 0;
};

struct TiersInput {
    std::int64_t tier = 1;
    std::vector<ReferralJson> rewards;
    std::optional<std::int64_t> firstCommissionPercent;
    ReferralJson commissionStats = ReferralJson::object();
    std::map<std::int64_t, std::int64_t> levelCounts;
    std::map<std::int64_t, std::int64_t> newThisMonth;
    // The localised names of levels 1 to 5.
    std::array<QString, 5> levelNames;
};

struct TiersView {
    std::optional<std::int64_t> firstCommissionPercent;
    bool hasRules = false;
    // The levels the tier unlocks, in order.
    std::vector<ReferralLevelView> levels;
    std::optional<NextTierView> next;
};

TiersView buildTiersView(const TiersInput& input);

// A bar's fill for a total against a requirement.
double requirementProgress(double total, double threshold);

struct TeamEntry {
    // The member's record id; empty without one.
    QString id;
    std::int64_t distance = 1;
    std::int64_t count = 0;
    double commission = 0;
};

// The ten members with the most commission over all levels; members with
// equal commission keep their level and list order.
std::vector<TeamEntry> rankDownline(const ReferralJson& downlineData, std::size_t limit = 10);

struct CommissionRow {
    QString badge;
    QColor color;
    QString date;
    double amount = 0;
};

// "31 Jan 2025" from the timestamp's own date: a UTC time gives its UTC
// day, whatever the local zone. `months` holds the twelve short names.
QString formatCommissionDate(const QDateTime& created, const QStringList& months);
QDateTime parseCommissionTime(const QString& text);
CommissionRow commissionRow(const ReferralJson& record, const QStringList& months);

// A record's "id" as text (a number in its decimal form); empty when it
// has none.
QString recordId(const ReferralJson& record);

// Reads a number (integer or real) of a JSON value; the fallback otherwise.
double jsonNumber(const ReferralJson& value, double fallback = 0);
double jsonNumberAt(const ReferralJson& map, const char* key, double fallback = 0);

} // namespace quorval
