// The shop's membership, bonus and order texts, the plan sheet's bounds
// and totals, and the pieces of the reload policy, on a fixed clock.

#include "api/catalogue/product_catalogue.h"
#include "core/app_constants.h"
#include "core/backend_time.h"
#include "core/elapsed_time.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "shop/bonus_texts.h"
#include "shop/membership_status.h"
#include "shop/order_texts.h"
#include "shop/plan_purchase_sheet.h"
#include "shop/shop_screen.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace {

using namespace quorval;
using namespace std::chrono;

// 2026-03-01T12:00:00Z.
const TimePoint kNow = sys_days {year {2026} / 3 / 1} + hours {12};

std::unique_ptr<AppLocalizations> english()
{
    return AppLocalizationsDelegate().load(AppLocale(QStringLiteral("en")));
}

QString iso(TimePoint time)
{
    return QString::fromStdString(DateTime {time, true}.toIsoString());
}

// Fills in only the status and the expiry, the two fields these texts depend on. The expiry goes
// through its ISO text, so the parsing is exercised as well.
Membership membershipUntil(TimePoint expiry, std::string status = "active")
{
    Membership m;
    m.status = std::move(status);
    m.expiredAt = iso(expiry).toStdString();
    return m;
}

class ShopTexts : public ::testing::Test {
protected:
    // Held as a member so that the fixed time covers the whole body of each test; the expected
    // ages, dates and remaining times are all worked out from kNow.
    DateClockOverride clock {[] { return kNow; }};
    std::unique_ptr<AppLocalizations> t = english();
};

TEST_F(ShopTexts, AComputerClockFiftyDaysAheadReadsTheMembershipByTheBackendsTime)
{
    // The learned backend time is process-wide, so it is cleared before and after; left in place,
    // it would shift the expiry results of the other tests.
    BackendTime::resetForTesting();
    const Membership running = membershipUntil(kNow - days {5});
    EXPECT_TRUE(membershipIsExpired(running));
    // The backend's time is now 50 days before the local clock. The expiry lies 5 days before the
    // local clock, so 50 - 5 = 45 days remain and the membership counts as running.
    BackendTime::instance().learn(kNow - days {50});
    EXPECT_FALSE(membershipIsExpired(running));
    EXPECT_EQ(membershipDaysLeft(running), 45);
    BackendTime::resetForTesting();
}

TEST_F(ShopTexts, ExpiryAndTimeLeft)
{
    // An empty or unreadable expiry counts as expired, so bad data does not grant a membership.
    // The boundary is strict: an expiry equal to the current time is still valid, one second
    // earlier is not.
    EXPECT_TRUE(isMembershipExpired(""));
    EXPECT_TRUE(isMembershipExpired("not a time"));
    EXPECT_TRUE(isMembershipExpired(iso(kNow - seconds {1})));
    EXPECT_FALSE(isMembershipExpired(iso(kNow)));
    EXPECT_FALSE(isMembershipExpired("2026-03-05T23:30:00"));

    struct Case {
        const char* what;
        microseconds left;
        std::int64_t days, hours, minutes;
        QString text;
    };
    // The three numbers are totals and not parts of one duration: 30 hours give 1 day, 30 hours
    // and 1800 minutes. The text uses the largest unit that is not zero, and below a minute it
    // still reads as 0 minutes.
    const Case cases[] = {
        {"30 hours", hours {30}, 1, 30, 1800, t->daysRemaining(1)},
        {"5 hours", hours {5}, 0, 5, 300, t->hoursRemaining(5)},
        {"40 minutes", minutes {40}, 0, 0, 40, t->minutesRemaining(40)},
        {"30 seconds", seconds {30}, 0, 0, 0, t->minutesRemaining(0)},
    };
    for (const Case& c : cases) {
        const Membership m = membershipUntil(kNow + c.left);
        EXPECT_EQ(membershipDaysLeft(m), c.days) << c.what;
        EXPECT_EQ(membershipHoursLeft(m), c.hours) << c.what;
        EXPECT_EQ(membershipMinutesLeft(m), c.minutes) << c.what;
        EXPECT_EQ(membershipTimeLeftText(*t, m), c.text) << c.what;
    }
    // The trial status alone is not enough: once the expiry has passed it no longer counts as a
    // trial. The days left stop at 0 instead of going negative.
    const Membership past = membershipUntil(kNow - hours {2}, "trial");
    EXPECT_TRUE(membershipIsExpired(past));
    EXPECT_FALSE(membershipIsTrial(past));
    EXPECT_EQ(membershipDaysLeft(past), 0);
    EXPECT_TRUE(membershipIsTrial(membershipUntil(kNow + days {10}, "trial")));
}

TEST_F(ShopTexts, DatesAndPeriodBar)
{
    // Day and month come without leading zeros, day first. The time is 23:30 UTC, so converting it
    // to a zone at least half an hour ahead would show the 6th instead.
    EXPECT_EQ(formatExpiryDate(*tryParseUtcDate("2026-03-05T23:30:00")), "5/3/2026");
    struct Case {
        const char* what;
        QString start, end;
        double progress;
    };
    // The bar shows the share that is left, not the share used up: 5 of 10 days give 0.5, a period
    // yet to begin gives 1 and a finished one 0. A start equal to the end leaves no length to
    // divide by, so that case has to be settled before any division.
    const Case cases[] = {
        {"half way", iso(kNow - days {5}), iso(kNow + days {5}), 0.5},
        {"no start", "", iso(kNow + days {5}), 0.0},
        {"past the end", iso(kNow - days {5}), iso(kNow - days {1}), 0.0},
        {"before the start", iso(kNow + days {1}), iso(kNow + days {5}), 1.0},
        {"start equals end, before", iso(kNow + days {1}), iso(kNow + days {1}), 1.0},
        {"start after end, past", iso(kNow - days {1}), iso(kNow - days {2}), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(membershipPeriodProgress(c.start, c.end), c.progress) << c.what;
}

// The card's title is one message per known status, never the backend's
// word glued to the translated suffix.
TEST_F(ShopTexts, TheTitleOfEachKnownStatusIsOneMessageInEveryLanguage)
{
    struct Case {
        const char* locale;
        const char* status;
        const char* title;
    };
    const Case cases[] = {
        {"en", "inactive", "Inactive Membership"},
        {"en", "Active", "Active Membership"},
        {"en", "expired", "Expired Membership"},
        {"ar", "inactive", "عضوية غير نشطة"},
        {"ar", "active", "عضوية نشطة"},
        {"ja", "active", "有効なメンバーシップ"},
        {"ja", "inactive", "無効なメンバーシップ"},
        {"zh_SG", "trial", "试用会员"},
        {"de", "expired", "Abgelaufene Mitgliedschaft"},
    };
    for (const Case& c : cases) {
        // "zh_SG" splits into language and region. For a plain language, value(1) is out of range
        // and returns an empty string, where indexing would fail.
        const QStringList parts = QString::fromLatin1(c.locale).split(QLatin1Char('_'));
        const auto texts = AppLocalizationsDelegate().load(AppLocale(parts.first(), parts.value(1)));
        EXPECT_EQ(membershipStatusTitle(*texts, Json {{"status", c.status}}), QString::fromUtf8(c.title))
            << c.locale << " " << c.status;
    }
    // A status the app does not know keeps the backend's word and the suffix.
    EXPECT_EQ(membershipStatusTitle(*t, Json {{"status", "paused"}}), "paused " + t->membership());
}

TEST_F(ShopTexts, TitlesLabelsAndDearestPlan)
{
    EXPECT_EQ(membershipStatusTitle(*t, Json {{"status", "trial"}}), t->trial() + " " + t->membership());
    // Without a status, the backend's label is used as it stands, followed by the suffix; with
    // neither, the title falls back to the general heading.
    EXPECT_EQ(membershipStatusTitle(*t, Json {{"status_label", "VIP"}}), "VIP " + t->membership());
    EXPECT_EQ(membershipStatusTitle(*t, Json::object()), t->membershipStatus());
    EXPECT_EQ(membershipStatusLabel(*t, "EXPIRED"), t->expired());
    EXPECT_EQ(membershipStatusLabel(*t, "Paused"), "Paused");

    const std::vector<Json> plans {
        {{"id", "a"}, {"price", 500}}, {{"id", "b"}, {"price", 2000}}, {{"id", "c"}, {"price", 2000}}};
    // Two plans share the highest price and the later one is chosen. This differs from
    // normalizeProducts, which marks the first of equally dear plans.
    EXPECT_EQ(pickDearestPlan(plans)->at("id"), "c");
    EXPECT_FALSE(pickDearestPlan({}).has_value());
}

TEST_F(ShopTexts, BonusTexts)
{
    EXPECT_EQ(bonusTitle(*t, "welcome_bonus"), t->welcomeBonus());
    EXPECT_EQ(bonusTitle(*t, "share_bonus"), t->shareBonus());
    // A code without its own message is turned into words: underscores become spaces and each word
    // gets one capital, whatever case the backend sent.
    EXPECT_EQ(bonusTitle(*t, "loyalty_BONUS"), "Loyalty Bonus");
    EXPECT_EQ(humanizeBonusName(""), "");
    struct Case {
        double days;
        QString text;
    };
    // From one day up the value stays in days, even with a fraction; below that it is given in
    // hours, and below one hour in minutes. 0.0625 days are 1.5 hours. 0.02 days are 28.8 minutes
    // and round to 29, whereas formatPeriodDuration cuts the same value to 28.
    for (const Case& c : {Case {1, t->daysShort("1")}, Case {1.5, t->daysShort("1.5")}, Case {0.5, t->hoursShort("12")},
             Case {0.25, t->hoursShort("6")}, Case {0.0625, t->hoursShort("1.5")}, Case {0.02, t->minutesShort(29)}})
        EXPECT_EQ(bonusDurationText(*t, c.days), c.text) << c.days;
}

TEST_F(ShopTexts, ReloadPolicyPieces)
{
    // With the third argument false the answer is no, even though the second is true and no
    // earlier identity is known. Once it is true, either the second argument or an earlier
    // identity that is missing or different is enough.
    EXPECT_FALSE(shopIdentityChanged("7", true, false, std::nullopt));
    EXPECT_TRUE(shopIdentityChanged("7", true, true, QString("7")));
    EXPECT_TRUE(shopIdentityChanged("7", false, true, std::nullopt));
    EXPECT_TRUE(shopIdentityChanged("8", false, true, QString("7")));
    EXPECT_FALSE(shopIdentityChanged("7", false, true, QString("7")));

    int loads = 0;
    auto loader = [&loads]() -> QCoro::Task<> {
        ++loads;
        co_return;
    };
    // Runs the task to its end before returning, so the load counter is settled when it is read
    // and the loader outlives the task that uses it.
    auto run = [&](std::vector<Json> plans) {
        auto task = ShopScreen::loadShopDataIfPlanMissing(std::move(plans), loader);
        return QCoro::waitFor(std::move(task));
    };
    EXPECT_TRUE(run({Json {{"period", 365}}}));
    EXPECT_FALSE(run({Json {{"period", 730}}}));
    EXPECT_FALSE(run({}));
    // Only the list that has plans but none of 730 days caused a load. An empty list does not
    // count as a missing plan, so it must not trigger one.
    EXPECT_EQ(loads, 1);
}

TEST_F(ShopTexts, DisplayPlan)
{
    const Json annual = ShopScreen::toDisplayPlan(Json {{"id", "y"}, {"name", "Annual"}, {"price", 4999.7}});
    EXPECT_EQ(annual["billing"], "onetime");
    // Without a separate display price the plan's own price is used, with the fraction cut off:
    // 4999.7 becomes 4999.
    EXPECT_EQ(annual["display_price"], 4999);
    EXPECT_EQ(annual["apple_sku"], "OSTRELUNDEKXYEA");
    EXPECT_EQ(annual["badge"], "MOST_POPULAR");
    EXPECT_FALSE(annual.contains("displayPriceUsd"));
    // The badge needs the exact name "Annual", case included. The store code is more lenient,
    // because storeProductCodes normalises the name first.
    for (const char* name : {"annual", "Annual Plan"})
        EXPECT_TRUE(ShopScreen::toDisplayPlan(Json {{"name", name}})["badge"].is_null()) << name;
}

TEST_F(ShopTexts, OrderStatuses)
{
    struct Case {
        const char* status;
        QString label;
        bool styled;
        int glyph;
    };
    // Label and style follow different rules. "complete" gets the completed label but no style,
    // and its icon is the fallback 0xF05A. Case is ignored by both, and an unknown or empty status
    // is labelled as pending without taking over the pending icon.
    const Case cases[] = {
        {"pending", t->pending(), true, 0xF017},
        {"completed", t->completed(), true, 0xF058},
        {"Completed", t->completed(), true, 0xF058},
        {"complete", t->completed(), false, 0xF05A},
        {"refunded", t->refunded(), false, 0xF05A},
        // The client writes "cancelled" itself when it abandons a checkout.
        {"cancelled", t->orderStatusCancelled(), false, 0xF05A},
        {"CANCELED", t->orderStatusCancelled(), false, 0xF05A},
        {"weird", t->pending(), false, 0xF05A},
        {"", t->pending(), false, 0xF05A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderStatusLabel(*t, QString::fromUtf8(c.status)), c.label) << c.status;
        EXPECT_EQ(orderStatusHasStyle(c.status), c.styled) << c.status;
        EXPECT_EQ(orderStatusIcon(c.status).codePoint, c.glyph) << c.status;
    }
    // Although "cancelled" has its own label, the enum parser maps it to pending. Code that must
    // recognise a cancelled order therefore has to look at the status text.
    EXPECT_EQ(parseOrderStatus("cancelled"), OrderStatus::pending);
    EXPECT_EQ(orderStatusText(OrderStatus::refunded), "OrderStatus.refunded");
    EXPECT_EQ(orderStatusColor("completed")->name(), "#4caf50");
    EXPECT_FALSE(orderStatusColor("refunded").has_value());
}

TEST_F(ShopTexts, OrderAges)
{
    struct Case {
        microseconds ago;
        const char* text;
    };
    // Units are cut off, not rounded: 6 days and 23 hours are still 6 days. An order dated in the
    // future, as a clock difference can produce, reads as "Just now" instead of showing a negative
    // age.
    for (const Case& c :
        {Case {minutes {59}, "59 min ago"}, Case {minutes {60}, "1 hours ago"}, Case {hours {25}, "Yesterday"},
            Case {days {6} + hours {23}, "6 days ago"}, Case {seconds {30}, "Just now"}, Case {-hours {3}, "Just now"}})
        EXPECT_EQ(relativeTimeText(DateTime {kNow - c.ago, true}), QString::fromUtf8(c.text));
    // From seven days on the text changes to a date: 1 March minus 7 days is 22 February.
    EXPECT_EQ(relativeTimeText(DateTime {kNow - days {7}, true}), "22/2/2026");
    EXPECT_EQ(relativeTimeText(std::nullopt), "");
}

TEST_F(ShopTexts, OrderParsingAmountsAndNames)
{
    EXPECT_FALSE(tryParseOrder(Json::object()).has_value());
    // The id is required, and an amount of the wrong type rejects the whole order instead of being
    // replaced by a default. A missing status, in contrast, is filled in as pending.
    EXPECT_FALSE(tryParseOrder(Json {{"id", "o1"}, {"amount", "3"}}).has_value());
    ASSERT_TRUE(tryParseOrder(Json {{"id", "o1"}}).has_value());
    EXPECT_EQ(tryParseOrder(Json {{"id", "o1"}})->status, "pending");
    // Two orders with the same id are equal even if their status differs, so this comparison
    // cannot be used to notice a status change.
    EXPECT_TRUE(orderEquals(*tryParseOrder(Json {{"id", "o1"}, {"status", "pending"}}),
        *tryParseOrder(Json {{"id", "o1"}, {"status", "completed"}})));

    const std::vector<Json> catalogue {{{"id", "m"}, {"name", "Monthly"}, {"price", 1299}},
        {{"id", "two"}, {"name", ""}, {"period", 730}, {"price", 9999}}};
    AppConstants::reset();
    // amount is a quantity, not money: the catalogue price of 1299 times 3 gives 3897 cents. For a
    // product that has left the catalogue the order's own price is used, and without one the
    // result is 0.
    EXPECT_EQ(orderAmount(Json {{"product_id", "m"}, {"amount", 3}}, catalogue), 3897);
    EXPECT_EQ(formatAud(orderAmount(Json {{"product_id", "m"}, {"amount", 3}}, catalogue)), "A$38.97");
    EXPECT_EQ(orderAmount(Json {{"product_id", "gone"}, {"price", 500}, {"amount", 2}}, catalogue), 1000);
    EXPECT_EQ(orderAmount(Json {{"product_id", "gone"}}, catalogue), 0);
    EXPECT_EQ(orderProductName(*t, Json {{"product_id", "m"}}, catalogue), t->monthlyPackage());
    // This product has an empty name, so the name is derived from its period of 730 days. The
    // order's own product_name helps only when the product is not in the catalogue.
    EXPECT_EQ(orderProductName(*t, Json {{"product_id", "two"}}, catalogue), t->twoYearPackage());
    EXPECT_EQ(
        orderProductName(*t, Json {{"product_id", "gone"}, {"product_name", "Annual"}}, catalogue), t->annualPackage());
    EXPECT_EQ(orderProductName(*t, Json {{"id", "x"}}, catalogue), "");
}

TEST_F(ShopTexts, TotalSpentCountsOnlyCompletedOrders)
{
    const std::vector<Json> catalogue {{{"id", "m"}, {"price", 1000}}};
    const std::vector<Json> orders {
        {{"product_id", "m"}, {"status", "completed"}},
        {{"product_id", "m"}, {"status", "Complete"}, {"amount", 2}},
        // Abandoned checkouts, refunds and cancellations are no money spent.
        {{"product_id", "m"}, {"status", "pending"}},
        {{"product_id", "m"}, {"status", "refunded"}},
        {{"product_id", "m"}, {"status", "cancelled"}},
        {{"product_id", "m"}},
    };
    // 1000 for the first order, where a missing amount counts as one, plus 2 * 1000 for the
    // second. "Complete" is accepted beside "completed", and an order without a status adds
    // nothing.
    EXPECT_EQ(totalSpent(orders, catalogue), 3000);
}

// The card and the sheet read one rule: a saving shows when it is at least
// one whole percent, and then with the same number in both.
TEST(PlanSheet, TheSheetAndTheCardAgreeOnTheDiscount)
{
    struct Case {
        double price, original;
        int percent;
        bool shown;
    };
    // The percentage is rounded to the nearest whole: 999 against 1000 is 0.1 % and shows nothing,
    // 995 is 0.5 % and becomes 1. A price above the original gives 0 and not a negative discount.
    const Case cases[] = {
        {999, 1000, 0, false}, // A$10.00 to A$9.99
        {995, 1000, 1, true}, // half a percent rounds up to one
        {2000, 4000, 50, true},
        {1000, 1000, 0, false},
        {1200, 1000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        const Json plan {{"price", c.price}, {"originalPrice", c.original}};
        PlanPurchaseSheet sheet;
        // The sheet takes a Qt map and the card's rule takes Json, so the same two prices are
        // handed over in both forms.
        sheet.setPlan({{QStringLiteral("price"), c.price}, {QStringLiteral("originalPrice"), c.original}});
        EXPECT_EQ(sheet.discountPercent(), c.percent);
        EXPECT_EQ(sheet.hasDiscount(), c.shown);
        EXPECT_EQ(quorval::planHasDiscount(plan), c.shown);
    }
}

TEST(PlanSheet, BoundsTotalsAndDiscount)
{
    PlanPurchaseSheet sheet;
    // The total uses display_price, 2 * 1999 = 3998, but the discount compares price with
    // originalPrice: 500 of 1500 is 33.3 %, shown as 33. Measured from 1999 there would be no
    // saving at all.
    sheet.setPlan({{"display_price", 1999}, {"price", 1000}, {"originalPrice", 1500}});
    // The quantity stays between 1 and 12. At either end the step is reported as unavailable, and
    // calling it anyway leaves the quantity unchanged.
    EXPECT_FALSE(sheet.canDecrement());
    sheet.decrement();
    EXPECT_EQ(sheet.quantity(), 1);
    sheet.setQuantity(2);
    EXPECT_DOUBLE_EQ(sheet.totalPrice(), 3998);
    EXPECT_EQ(sheet.discountPercent(), 33);
    EXPECT_TRUE(sheet.hasDiscount());
    sheet.setQuantity(12);
    EXPECT_FALSE(sheet.canIncrement());
    sheet.increment();
    EXPECT_EQ(sheet.quantity(), 12);

    PlanPurchaseSheet bare;
    bare.setPlan({{"price", 1000}});
    bare.setQuantity(3);
    // A plan without a period is taken as 30 days, so a quantity of 3 gives 90 days.
    EXPECT_EQ(bare.periodDays(), 30);
    EXPECT_DOUBLE_EQ(bare.totalDays(), 90);
    EXPECT_FALSE(bare.hasDiscount());
    // An original price of 0 is treated as absent; as a divisor it would make the percentage
    // meaningless.
    bare.setPlan({{"price", 1000}, {"originalPrice", 0}});
    EXPECT_FALSE(bare.hasDiscount());
    EXPECT_EQ(bare.discountPercent(), 0);
}

} // namespace
