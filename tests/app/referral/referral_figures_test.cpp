// What the tiers, team and earnings tabs compute: the bonus days, the
// levels a tier unlocks and the next tier's requirements, the ranking, and
// the commission rows with their dates.

#include "referral/referral_figures.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

using namespace quorval;
using Json = ReferralJson;

namespace {

// Hand-built JSON goes into the figure functions, and the tests compare the numbers, names,
// colours and dates that come out. The helpers here assemble a TiersInput, which buildTiersView
// turns into level cards and an optional next tier; tests change single fields of it to reach an
// edge case. The bonus, ranking and commission row functions take their JSON directly. The last
// test changes the time zone of the whole process and must put it back for the tests that follow.
Json reward(const char* name, std::int64_t direct, std::vector<std::int64_t> indirect, Json threshold)
{
    return Json {{"name", name}, {"direct_commission", direct}, {"indirect_commission", indirect},
        {"threshold", std::move(threshold)}};
}

// Five tiers with five rates each, as the rules give them.
std::vector<Json> fiveRewards()
{
    // Four indirect rates and the direct one make five rates per tier.
    const std::vector<std::int64_t> indirect {10, 5, 3, 2};
    // Positions matter: the reward at index n describes the tier after tier n, so a user on tier 2
    // is shown index 2, Gold.
    return {
        reward("Bronze", 20, indirect, Json {{"member", 0}, {"commission", 0}}),
        reward("Silver", 20, indirect, Json {{"member", 10}, {"commission", 20000}}),
        reward("Gold", 20, indirect, Json {{"member", 50}, {"commission", 50000}}),
        reward("Platinum", 20, indirect, Json {{"member", 100}, {"commission", 100000}}),
        reward("Diamond", 20, indirect, Json {{"member", 500}, {"commission", 500000}}),
    };
}

TiersInput inputFor(std::int64_t tier, std::vector<Json> rewards)
{
    // Counts, commission figures and the first-commission percentage keep their defaults, and
    // tests that need them set them afterwards.
    TiersInput input;
    input.tier = tier;
    input.rewards = std::move(rewards);
    input.levelNames = {QStringLiteral("Direct Referral"), QStringLiteral("Secondary Referral"),
        QStringLiteral("Tertiary Referral"), QStringLiteral("Quaternary Referral"), QStringLiteral("Quinary Referral")};
    return input;
}

// January is at index 0, so month 3 of a timestamp reads entry 2, "Mar".
const QStringList kMonths = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

} // namespace

TEST(ReferralFiguresTest, ReferBonusDays)
{
    struct Case {
        const char* name;
        Json bonuses;
        double days;
    };
    // One day is the answer when no refer_bonus entry has a numeric days value, so the text "7"
    // gives 1. A real zero or negative number is kept and must not fall back to 1. With two
    // matching entries the first wins, even at -2.
    const Case cases[] = {
        {"none", Json::array(), 1},
        {"other bonuses only", Json::array({{{"name", "share_bonus"}, {"days", 3}}}), 1},
        {"seven", Json::array({{{"name", "share_bonus"}, {"days", 3}}, {{"name", "refer_bonus"}, {"days", 7}}}), 7},
        {"a real number", Json::array({{{"name", "refer_bonus"}, {"days", 2.5}}}), 2.5},
        {"not a number", Json::array({{{"name", "refer_bonus"}, {"days", "7"}}}), 1},
        {"absent", Json::array({{{"name", "refer_bonus"}}}), 1},
        {"zero hides the poster", Json::array({{{"name", "refer_bonus"}, {"days", 0}}}), 0},
        {"the first one counts",
            Json::array({{{"name", "refer_bonus"}, {"days", -2}}, {{"name", "refer_bonus"}, {"days", 9}}}), -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(referBonusDays(std::vector<Json>(c.bonuses.begin(), c.bonuses.end())), c.days);
    }
}

TEST(ReferralFiguresTest, TiersShowTheUnlockedLevelsAndTheNextTier)
{
    struct Case {
        std::int64_t tier;
        std::size_t levels;
        std::optional<int> nextStyle; // none: no next-tier card
    };
    // The level count is the smaller of the tier and the number of rates: tier 2 gives 2, tier 7
    // stops at 5. Tiers 5 and 7 have no reward after them, so they get no next-tier card.
    const Case cases[] = {
        {0, 0, std::nullopt},
        {1, 1, std::nullopt}, // tier 1 sees no next tier: the test is "above 1"
        {2, 2, 2}, // Gold, with the third reward's requirements
        {5, 5, std::nullopt},
        {7, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        const TiersView view = buildTiersView(inputFor(c.tier, fiveRewards()));
        ASSERT_TRUE(view.hasRules);
        EXPECT_EQ(view.levels.size(), c.levels);
        // This must stop the test on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(view.next.has_value(), c.nextStyle.has_value());
        if (c.nextStyle) {
            // The style index is Gold's zero-based position among the rewards.
            EXPECT_EQ(view.next->styleIndex, *c.nextStyle);
            EXPECT_EQ(view.next->name, QStringLiteral("Gold"));
            EXPECT_EQ(view.next->memberThreshold, 50);
            EXPECT_EQ(view.next->commissionThreshold, 50000);
        }
    }
    const TiersView one = buildTiersView(inputFor(1, fiveRewards()));
    EXPECT_EQ(one.levels[0].name, QStringLiteral("Direct Referral"));
    // The first level takes the direct commission; the levels after it read the indirect list in
    // order.
    EXPECT_EQ(one.levels[0].commissionRate, 20);
    EXPECT_EQ(one.levels[0].color, QColor(0x07, 0x5A, 0x4C));
}

TEST(ReferralFiguresTest, SixRatesNameTheSixthLevelAfterTheFirst)
{
    std::vector<Json> rewards = fiveRewards();
    // All the tiers get the longer list, so the result does not depend on which tier's rates are
    // read.
    for (Json& r : rewards)
        r["indirect_commission"] = {10, 5, 3, 2, 1};
    const TiersView view = buildTiersView(inputFor(6, rewards));
    // One direct and five indirect rates make six levels, and tier 6 unlocks them all.
    ASSERT_EQ(view.levels.size(), 6u);
    // Only five names are supplied, so the sixth card reuses the first with its level number
    // added. Its colour is grey and its icon is the one for index 4.
    EXPECT_EQ(view.levels[5].name, QStringLiteral("Direct Referral L6"));
    EXPECT_EQ(view.levels[5].color, QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(view.levels[5].icon, levelIcon(4));
    // Level index 5 reads indirect entry 4, the added rate of 1.
    EXPECT_EQ(view.levels[5].commissionRate, 1);

    // Three rates at tier 5: three cards.
    for (Json& r : rewards)
        r["indirect_commission"] = {10, 5};
    // One direct and two indirect rates limit tier 5 to three cards, so the tier alone does not
    // set the count.
    EXPECT_EQ(buildTiersView(inputFor(5, rewards)).levels.size(), 3u);
}

TEST(ReferralFiguresTest, RequirementsAsMapOrBareNumberAndTheirProgress)
{
    struct Case {
        const char* name;
        Json threshold;
        std::int64_t members;
        double earned;
        std::int64_t memberThreshold;
        double commissionThreshold;
        double memberProgress;
        double commissionProgress;
        bool membersMet;
        bool commissionMet;
    };
    // Progress is the current figure over the requirement, capped at 1: 12 of 50 members is 0.24,
    // and 60000 of 50000 is 1.2, shown as 1. A bare number sets the member requirement alone, and
    // commission then takes its default of 50000. Missing keys or a missing threshold give 50 and
    // 50000.
    const Case cases[] = {
        {"map", Json {{"member", 50}, {"commission", 50000}}, 12, 60000, 50, 50000, 0.24, 1, false, true},
        {"bare number", Json(20), 5, 0, 20, 50000, 0.25, 0, false, false},
        {"map without keys", Json::object(), 0, 0, 50, 50000, 0, 0, false, false},
        {"absent", Json(), 0, 0, 50, 50000, 0, 0, false, false},
        // A requirement of nothing is met, and its bar is full, not NaN.
        {"zero", Json {{"member", 0}, {"commission", 0}}, 0, 0, 0, 0, 1, 1, true, true},
        {"negative", Json {{"member", -5}, {"commission", -1}}, 0, 0, -5, -1, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps an erased or replaced threshold from reaching the next
        // one.
        std::vector<Json> rewards = fiveRewards();
        // A null threshold in the table stands for a missing key, so the key is removed instead of
        // being set to null.
        if (c.threshold.is_null())
            rewards[2].erase("threshold");
        else
            rewards[2]["threshold"] = c.threshold;
        // Tier 2 makes index 2, the reward changed above, the next tier.
        TiersInput input = inputFor(2, rewards);
        input.levelCounts = {{0, c.members}};
        input.commissionStats = Json {{"total_earned", c.earned}};
        const TiersView view = buildTiersView(input);
        ASSERT_TRUE(view.next);
        EXPECT_EQ(view.next->memberThreshold, c.memberThreshold);
        EXPECT_EQ(view.next->commissionThreshold, c.commissionThreshold);
        EXPECT_DOUBLE_EQ(view.next->memberProgress, c.memberProgress);
        EXPECT_DOUBLE_EQ(view.next->commissionProgress, c.commissionProgress);
        EXPECT_EQ(view.next->membersMet, c.membersMet);
        EXPECT_EQ(view.next->commissionMet, c.commissionMet);
    }
    EXPECT_FALSE(std::isnan(requirementProgress(0, 0)));
    // NaN compares false with everything, so an ordinary clamp would let it through to the bar.
    EXPECT_FALSE(std::isnan(requirementProgress(NAN, 10)));
    EXPECT_EQ(requirementProgress(5, NAN), 1);
}

TEST(ReferralFiguresTest, LevelFiguresComeFromCountsAndDistances)
{
    TiersInput input = inputFor(3, fiveRewards());
    input.levelCounts = {{0, 4}, {1, 2}};
    input.newThisMonth = {{0, 1}};
    // Distances are text keys counted from 1, while levels are counted from 0: "1" feeds levels[0]
    // with 1500 and "2" feeds levels[1] with 300.
    input.commissionStats = Json {{"total_earned", 1800}, {"by_distance", {{"1", 1500}, {"2", 300}}}};
    input.firstCommissionPercent = 30;
    const TiersView view = buildTiersView(input);
    ASSERT_EQ(view.levels.size(), 3u);
    EXPECT_EQ(view.firstCommissionPercent, 30);
    EXPECT_EQ(view.levels[0].members, 4);
    EXPECT_EQ(view.levels[0].newThisMonth, 1);
    EXPECT_EQ(view.levels[0].commissionCents, 1500);
    EXPECT_EQ(view.levels[1].commissionCents, 300);
    // Tier 3 unlocks a third level that none of the maps mention, and its figures read as zero.
    EXPECT_EQ(view.levels[2].commissionCents, 0);
    EXPECT_EQ(view.levels[2].members, 0);

    // Without rewards only the first-commission card remains.
    const TiersView none = buildTiersView(inputFor(2, {}));
    // Tier 2 would have a next tier, but with no rewards there is nothing to take it from.
    EXPECT_FALSE(none.hasRules);
    EXPECT_TRUE(none.levels.empty());
    EXPECT_FALSE(none.next);
}

TEST(ReferralFiguresTest, RankingKeepsTheTopTenInAStableOrder)
{
    Json levels = Json::array();
    int id = 0;
    for (int level = 0; level < 3; ++level) {
        Json members = Json::array();
        // Nine, eight and eight members give ids 1 to 25. Braces are evaluated left to right, so
        // id has already been raised when the commission reads it: id 1 gives 37 % 11 * 100 = 400.
        // The results run from 0 to 1000 and repeat every 11 ids, which produces ties.
        for (int i = 0; i < (level == 0 ? 9 : 8); ++i)
            members.push_back({{"id", ++id}, {"commission", (id * 37) % 11 * 100}, {"count", id}});
        levels.push_back(members);
    }
    // 5000 is above the 1000 the loop can reach, so this entry must come first. It sits in the
    // second list, hence distance 2.
    levels[1].push_back({{"id", 99}, {"commission", 5000}, {"count", 7}, {"distance", 9}});
    levels.push_back(Json::array()); // an empty level
    levels.push_back(Json::array());
    levels.push_back(Json::array());
    levels.push_back(Json::array());
    levels.push_back(Json::array());
    // Three filled lists and five empty ones make eight, and index 5 is the sixth. The total is
    // now 27 entries, well over the ten kept.
    levels[5].push_back({{"id", 100}, {"count", 1}}); // level 6, no commission
    const std::vector<TeamEntry> ranked = rankDownline(Json {{"downline", levels}});
    ASSERT_EQ(ranked.size(), 10u);
    EXPECT_EQ(ranked[0].distance, 2); // the backend's own "distance" is overwritten
    EXPECT_EQ(ranked[0].commission, 5000);
    for (std::size_t i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].commission, ranked[i].commission);

    // Equal commissions keep their level and list order.
    const Json ties = Json {{"downline",
        Json::array({Json::array({{{"count", 1}, {"commission", 100}}, {{"count", 2}, {"commission", 100}}}),
            Json::array({{{"count", 3}, {"commission", 100}}, {{"count", 4}}})})}};
    const std::vector<TeamEntry> tied = rankDownline(ties);
    ASSERT_EQ(tied.size(), 4u);
    EXPECT_EQ(tied[0].count, 1);
    EXPECT_EQ(tied[1].count, 2);
    EXPECT_EQ(tied[2].count, 3);
    // An entry without a commission counts as 0 and goes last.
    EXPECT_EQ(tied[3].count, 4);
    EXPECT_EQ(tied[3].commission, 0);
    EXPECT_EQ(levelColor(6), QColor(0x9E, 0x9E, 0x9E));
    // A missing downline and one that is not a list both give an empty ranking.
    EXPECT_TRUE(rankDownline(Json::object()).empty());
    EXPECT_TRUE(rankDownline(Json {{"downline", "none"}}).empty());
}

TEST(ReferralFiguresTest, CommissionRows)
{
    struct Case {
        Json record;
        QString badge;
        QColor color;
        QString date;
        double amount;
    };
    // A missing distance counts as 1 and takes the first level's colour, while a recorded 0 stays
    // D0 and turns grey, as does 9. Days have no leading zero, and an unreadable time leaves the
    // date empty without dropping the row.
    const Case cases[] = {
        {Json {{"amount", 1250}, {"distance", 2}, {"created_at", "2025-03-04T10:00:00Z"}}, QStringLiteral("D2"),
            QColor(0x13, 0x79, 0x5B), QStringLiteral("4 Mar 2025"), 1250},
        {Json {{"amount", 10}, {"distance", 9}, {"created_at", "2025-12-31T00:00:00.123Z"}}, QStringLiteral("D9"),
            QColor(0x9E, 0x9E, 0x9E), QStringLiteral("31 Dec 2025"), 10},
        {Json {{"amount", 10}, {"created_at", "2025-01-01T00:00:00Z"}}, QStringLiteral("D1"), QColor(0x07, 0x5A, 0x4C),
            QStringLiteral("1 Jan 2025"), 10},
        // No level recorded: grey below distance 1.
        {Json {{"amount", 0}, {"distance", 0}, {"created_at", "bad"}}, QStringLiteral("D0"), QColor(0x9E, 0x9E, 0x9E),
            QString(), 0},
    };
    for (const Case& c : cases) {
        const CommissionRow row = commissionRow(c.record, kMonths);
        EXPECT_EQ(row.badge, c.badge);
        EXPECT_EQ(row.color, c.color);
        EXPECT_EQ(row.date, c.date);
        EXPECT_EQ(row.amount, c.amount);
    }
}

TEST(ReferralFiguresTest, DatesAreTheTimestampsOwnDayInAnyZone)
{
    // An unset variable and an empty one both read as empty here, and both end up unset
    // afterwards.
    const QByteArray saved = qgetenv("TZ");
    // These zones lie on either side of UTC. 23:30 UTC on 31 January is already 1 February in
    // Kiritimati, and 00:30 UTC on 1 February is still 31 January in Los Angeles, so a conversion
    // to local time would fail in one of them.
    for (const char* zone : {"Pacific/Kiritimati", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // The C library must reread TZ, or the new zone may not take effect.
        tzset();
        // EXPECT lets the test go on after a failure, so the zone is still restored below.
        EXPECT_EQ(formatCommissionDate(parseCommissionTime(QStringLiteral("2025-01-31T23:30:00Z")), kMonths),
            QStringLiteral("31 Jan 2025"));
        EXPECT_EQ(formatCommissionDate(parseCommissionTime(QStringLiteral("2025-02-01T00:30:00+00:00")), kMonths),
            QStringLiteral("1 Feb 2025"));
    }
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}
