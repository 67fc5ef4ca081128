// The plan catalogue: plan entries, colours, money texts, rule prices,
// plan names and store codes.

#include "api/catalogue/product_catalogue.h"
#include "api/records/referral.h"
#include "core/app_constants.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"

#include <gtest/gtest.h>

namespace {

using namespace quorval;

std::unique_ptr<AppLocalizations> english()
{
    return AppLocalizationsDelegate().load(AppLocale(QStringLiteral("en")));
}

// Leaving out the original price leaves the key out of the map altogether, which is a different
// input from a list price of 0. The anchor price cases rely on that difference.
Json product(const char* id, double price, double period, std::optional<double> original = std::nullopt)
{
    Json map {{"id", id}, {"name", id}, {"price", price}, {"period", period}};
    if (original)
        map["original_price"] = *original;
    return map;
}

// The mask drops the alpha byte and the padding keeps six digits, so 0xFF2196F3 becomes "#2196F3".
// Texts built here therefore say nothing about opacity, which the palette test checks separately.
QString hex(std::uint32_t argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

TEST(Catalogue, EmptyListNormalisesToEmpty)
{
    EXPECT_TRUE(normalizeProducts({}).empty());
}

// The first entry of the sorted list gets the blue and the dearest one gets the "Most Popular"
// badge. A single product is both, and that badge wins over the "Best Value" a price of 500 for 30
// days earns when a dearer plan stands beside it.
TEST(Catalogue, OneProductIsCheapestAndDearest)
{
    const auto entries = normalizeProducts({product("a", 500, 30)});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["badge"], "Most Popular");
    EXPECT_EQ(hex(entries[0]["color"].get<std::uint32_t>()), "#2196F3");
}

// With equal prices the shorter period sorts first, although it is passed in second. The badge for
// the dearest plan then goes to the first of the tied entries, not the last.
TEST(Catalogue, EqualPricesSortByPeriodAndMarkTheFirst)
{
    const auto entries = normalizeProducts({product("long", 900, 60), product("short", 900, 30)});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["id"], "short");
    EXPECT_EQ(entries[0]["badge"], "Most Popular");
    EXPECT_EQ(hex(entries[0]["color"].get<std::uint32_t>()), "#2196F3");
    EXPECT_EQ(hex(entries[1]["color"].get<std::uint32_t>()), "#F44336");
}

TEST(Catalogue, EntryKeysAndCopiedFields)
{
    Json source = product("a", 500, 30);
    source["apple_sku"] = "";
    source["limit"] = 3;
    // The copy is needed, because the list is a temporary that is gone after this statement. The
    // dearer second product keeps "a" at index 0.
    const Json entry = normalizeProducts({source, product("b", 9000, 365)})[0];
    std::vector<std::string> keys;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        keys.push_back(it.key());
    // The order of the keys is part of the check, so the entry has to keep insertion order: sorted
    // keys would begin with "badge". The empty apple_sku is not carried over, while count is
    // present as null although the source lacks it.
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "name", "period", "price", "originalPrice", "badge", "color", "features",
            "limit", "count", "purchase_count"}));
    EXPECT_EQ(entry["limit"], 3);
    EXPECT_TRUE(entry["count"].is_null());
    EXPECT_EQ(entry["features"].size(), 6u);
}

TEST(Catalogue, AnchorPriceAndBadges)
{
    struct Case {
        const char* what;
        double price;
        double period;
        std::optional<double> original;
        double expectedOriginal;
        const char* badge; // null for none
    };
    // Without a usable list price the anchor is 1000 cents a month, with the period rounded to
    // whole months and never fewer than one: 45 days make two months, so 2000. A price of 1900 is
    // then 5 % off and earns no badge. From 20 % off the badge is "Great Deal", from 30 % "Best
    // Value", and both limits are inclusive.
    const Case cases[] = {
        {"no list price, 30 days", 500, 30, std::nullopt, 1000.0, "Best Value"},
        {"45 days round to two months", 1900, 45, std::nullopt, 2000.0, nullptr},
        {"period 0 counts one month", 500, 0, std::nullopt, 1000.0, "Best Value"},
        {"list price 0 is ignored", 500, 30, 0.0, 1000.0, "Best Value"},
        {"negative list price is ignored", 500, 30, -5.0, 1000.0, "Best Value"},
        {"exactly 30 % off", 700, 30, 1000.0, 1000.0, "Best Value"},
        {"exactly 20 % off", 800, 30, 1000.0, 1000.0, "Great Deal"},
        {"19 % off", 810, 30, 1000.0, 1000.0, nullptr},
    };
    for (const Case& c : cases) {
        // A dearer second product keeps the case's product from being dearest.
        const auto entries = normalizeProducts({product("x", c.price, c.period, c.original), product("top", 99999, 9)});
        const Json& entry = entries[0];
        EXPECT_EQ(entry["originalPrice"].get<double>(), c.expectedOriginal) << c.what;
        if (c.badge) {
            EXPECT_EQ(entry["badge"], c.badge) << c.what;
        } else {
            // An entry without a badge still carries the key with a null value, so readers have to
            // test for null and not only for presence.
            EXPECT_TRUE(entry["badge"].is_null()) << c.what;
        }
    }
}

TEST(Catalogue, AccentPalette)
{
    // Prices rise with the index, so sorting keeps the order and each colour can be read by
    // position. The products share one id, which also shows that equal ids are not merged.
    auto colours = [](int count) {
        std::vector<Json> products;
        for (int i = 0; i < count; ++i)
            products.push_back(product("p", 100 * (i + 1), 30));
        QStringList out;
        for (const Json& entry : normalizeProducts(products))
            out << hex(entry["color"].get<std::uint32_t>());
        return out.join(' ');
    };
    EXPECT_EQ(colours(3), "#2196F3 #B3B95C #F44336");
    // These four colours are the stops, and other counts are spread evenly along them. For five
    // plans the second sits at 1/4 of three segments, 0.75 of the way from #2196F3 to #66BB6A: red
    // is 33 + 0.75 * 69 = 84.75, rounded to 85, which is the 55 in #55B28C.
    EXPECT_EQ(colours(4), "#2196F3 #66BB6A #FFB74D #F44336");
    EXPECT_EQ(colours(5), "#2196F3 #55B28C #B3B95C #FC9A47 #F44336");
    // Both inputs have a zero alpha byte, yet the blend comes out fully opaque. Callers can pass
    // plain RGB values without getting an invisible colour.
    EXPECT_EQ(lerpArgb(0x00000000, 0x00FFFFFF, 0.5) >> 24, 0xFFu);
}

TEST(Catalogue, MoneyTexts)
{
    // The currency labels are process-wide state, so they are reset before the default texts are
    // checked and again after the label is replaced below. Otherwise the replaced label would
    // reach later tests that expect "A$".
    AppConstants::reset();
    struct Case {
        double cents;
        const char* aud;
    };
    // Amounts are in cents. There is no thousands separator, and the minus sign stands between the
    // label and the number.
    for (const Case& c : {Case {1999, "A$19.99"}, Case {0, "A$0.00"}, Case {123456, "A$1234.56"}, Case {5, "A$0.05"},
             Case {-500, "A$-5.00"}})
        EXPECT_EQ(formatAud(c.cents), QString::fromUtf8(c.aud));
    EXPECT_EQ(formatUsd(1999), "US$19.99");

    AppConstants::audLabel = currencyLabel(QStringLiteral("澳元"), QStringLiteral("A$"), QStringLiteral("AUD"));
    // The default "A$" touches the number, while this label is set off from it by a space.
    EXPECT_EQ(formatAud(1000), QStringLiteral("澳元 10.00"));
    AppConstants::reset();
}

TEST(Catalogue, PlanPriceTexts)
{
    AppConstants::reset();
    const Json plan {{"price", 2000}, {"originalPrice", 4000.0}, {"display_price", 1500}, {"displayPriceUsd", 1999}};
    // display_price takes precedence over price, and a plan with neither reads as zero. The
    // original price falls back to price in the same way, so a plan without a list price shows the
    // same amount twice instead of an empty text.
    EXPECT_EQ(formatPrice(plan), "A$15.00");
    EXPECT_EQ(formatPrice(Json {{"price", 2000}}), "A$20.00");
    EXPECT_EQ(formatPrice(Json::object()), "A$0.00");
    EXPECT_EQ(formatOriginalPrice(plan), "A$40.00");
    EXPECT_EQ(formatOriginalPrice(Json {{"price", 700}}), "A$7.00");
    EXPECT_TRUE(planHasDiscount(plan));
    EXPECT_FALSE(planHasDiscount(Json {{"price", 700}}));
    // Scaling the US price by the discount ratio gives 1999 * 4000 / 2000 = 3998, but the expected
    // anchor is 3999. The result is thus not the bare product, and a simplification to plain
    // scaling would fail here.
    EXPECT_EQ(usdAnchorPrice(plan), 3999);
    EXPECT_EQ(formatUsdAnchorPrice(plan), QStringLiteral("US$39.99"));

    // Each copy spoils one condition for a US anchor: a list price above the price, a US price
    // other than zero, and a price other than zero. Missing any one of them gives no value, not a
    // zero.
    Json notDiscounted = plan;
    notDiscounted["originalPrice"] = 2000.0;
    Json noUsd = plan;
    noUsd["displayPriceUsd"] = 0;
    Json free = plan;
    free["price"] = 0;
    for (const Json& none : {notDiscounted, noUsd, free})
        EXPECT_FALSE(usdAnchorPrice(none).has_value()) << none.dump();
}

TEST(Catalogue, RulePricesReadThePlatformKey)
{
    // The rule tables are global, so they are replaced here and cleared at the end. Only
    // windows_onetime keys are filled in, which ties the expected values to a lookup by that key.
    // Fractions are cut off, 899.7 to 899, and a plan that is no map or a price given as text
    // yields nothing.
    replaceReferralRuleTables(Json {{"display_prices",
        {{"Monthly", {{"windows_onetime", 1299}, {"windows_onetime_usd", 899.7}}}, {"Annual", "not a map"},
            {"Daily", {{"windows_onetime", "12"}}}}}});
    EXPECT_EQ(displayPriceFor("Monthly"), 1299);
    EXPECT_EQ(displayPriceUsdFor("Monthly"), 899);
    EXPECT_FALSE(displayPriceFor("Annual").has_value());
    EXPECT_FALSE(displayPriceFor("Daily").has_value());
    EXPECT_FALSE(displayPriceFor("Weekly").has_value());
    clearReferralRuleTables();
}

TEST(Catalogue, PeriodTexts)
{
    const auto messages = english();
    EXPECT_EQ(formatPeriodDuration(*messages, 30), "30 days");
    EXPECT_EQ(formatPeriodDuration(*messages, 1), "1 day");
    EXPECT_EQ(formatPeriodDuration(*messages, 0.5), "12 hours");
    // 0.02 days are 28.8 minutes, and the fraction is cut off, not rounded. Zero falls through to
    // the smallest unit instead of giving an empty text.
    EXPECT_EQ(formatPeriodDuration(*messages, 0.02), "28 minutes");
    EXPECT_EQ(formatPeriodDuration(*messages, 0), "0 minutes");
}

// A plan's period times a quantity keeps its part of a day.
TEST(Catalogue, TotalDurationsKeepThePartOfADay)
{
    const auto messages = english();
    const struct {
        double days;
        // The unit is the largest one that holds the total without a remainder, with minutes as
        // the last resort. 1.5 days read as 36 hours and not as 1 day; 0.06 days are 1.44 hours,
        // so they become 86.4 minutes, cut to 86.
        const char* text;
    } cases[] = {
        {3 * 30.0, "90 days"},
        {3 * 0.5, "36 hours"},
        {2 * 0.5, "1 day"},
        {1 * 0.5, "12 hours"},
        {3 * 0.02, "86 minutes"},
        {0.02, "28 minutes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTotalDuration(*messages, c.days), QString::fromLatin1(c.text)) << c.days;
}

TEST(Catalogue, ProductNames)
{
    const auto m = english();
    struct Case {
        const char* name;
        QString expected;
    };
    // Case, spaces, hyphens and underscores do not matter for the known names, and "Semi-Annual"
    // must not be taken for "Annual", which it contains. The numbered form is stricter: "7 Days"
    // is translated, but "7 days" is treated as unknown and only gets the suffix.
    const Case cases[] = {
        {"Two-Year", m->twoYearPackage()},
        {"two_year", m->twoYearPackage()},
        {"2 Years", m->twoYearPackage()},
        {"BIENNIAL", m->twoYearPackage()},
        {"Semi-Annual", m->semiAnnualPackage()},
        {"half year", m->semiAnnualPackage()},
        {"Annual", m->annualPackage()},
        {"1 Year", m->annualPackage()},
        {"Monthly", m->monthlyPackage()},
        {"day", m->dailyPackage()},
        {"Week", m->weeklyPackage()},
        {"Quarter", m->quarterlyPackage()},
        {"7 Days", m->daysPackage(7)},
        {"7 days", QStringLiteral("7 days Package")},
        {"Days", QStringLiteral("Days Package")},
        {"Lifetime", QStringLiteral("Lifetime Package")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductHelper::getProductName(*m, QString::fromUtf8(c.name)), c.expected) << c.name;
    EXPECT_EQ(normalizeProductName("Semi-Annual"), "semiannual");
    EXPECT_EQ(normalizeProductName("Two Year"), "twoyear");
}

TEST(Catalogue, BadgesAndFeatureLines)
{
    const auto m = english();
    EXPECT_EQ(localizeBadge(*m, std::nullopt), "");
    EXPECT_EQ(localizeBadge(*m, QString()), "");
    // Both spellings occur in the app: ShopScreen::toDisplayPlan writes MOST_POPULAR and
    // normalizeProducts writes "Most Popular". An unknown badge is passed through untranslated.
    EXPECT_EQ(localizeBadge(*m, QStringLiteral("MOST_POPULAR")), m->mostPopular());
    EXPECT_EQ(localizeBadge(*m, QStringLiteral("Most Popular")), m->mostPopular());
    EXPECT_EQ(localizeBadge(*m, QStringLiteral("Best Value")), m->bestValue());
    EXPECT_EQ(localizeBadge(*m, QStringLiteral("Great Deal")), m->greatDeal());
    EXPECT_EQ(localizeBadge(*m, QStringLiteral("Hot")), "Hot");
    const QStringList lines = planFeatureLines(*m);
    // The size is asserted first because the loop indexes six lines. The English messages must
    // match kPlanFeatures word for word and in order, so changing one side means changing the
    // other.
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i].toStdString(), kPlanFeatures[std::size_t(i)]);
}

TEST(Catalogue, StoreCodesAndTwoYearPlan)
{
    // The name is normalised before the lookup, so a trailing space, an inner space or an
    // underscore does not lose the code. A plan without a code, like a missing name, gives no
    // value.
    EXPECT_EQ(storeProductCodes(QStringLiteral("annual ")), QStringLiteral("OSTRELUNDEKXYEA"));
    EXPECT_EQ(storeProductCodes(QStringLiteral("semi annual")), QStringLiteral("OSTRELUNDEKXSEM"));
    EXPECT_EQ(storeProductCodes(QStringLiteral("two_year")), QStringLiteral("OSTRELUNDEKXTWY"));
    EXPECT_FALSE(storeProductCodes(QStringLiteral("Weekly")).has_value());
    EXPECT_FALSE(storeProductCodes(std::nullopt).has_value());

    EXPECT_TRUE(hasTwoYearPlan({Json {{"period", 730}}}));
    // An entry that is not an object is skipped and does not stop the search, and 730.0 counts
    // like 730. The text "730" in the next case does not count.
    EXPECT_TRUE(hasTwoYearPlan({Json("x"), Json {{"period", 730.0}}}));
    EXPECT_FALSE(hasTwoYearPlan({Json {{"period", "730"}}, Json {{"period", 365}}}));
    EXPECT_FALSE(hasTwoYearPlan({}));
}

} // namespace
