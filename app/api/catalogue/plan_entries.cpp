/*
 * Turns the backend's product maps into sorted plan entries and works out the figures shown for
 * them, with prices in cents. normalizeProducts() sorts a copy, picks the cheapest and dearest
 * positions and has planEntry() build each entry. planDiscountPercent() and usdAnchorPrice() then
 * work from such an entry, using the "originalPrice" that planEntry() wrote. Fields are read
 * through planNumber() and its small relatives, so a missing key or a wrong type becomes 0, null
 * or none. plansForSale() is a separate filter that normalizeProducts() does not apply.
 */
#include "api/catalogue/plan_entries.h"

#include "api/records/referral.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorval {

// A number sent as text, such as "999", counts as none too.
std::optional<double> planNumber(const Json& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

namespace {

double numberOr(const Json& map, const char* key, double absent)
{
    return planNumber(map, key).value_or(absent);
}

// A JSON number as it came (integer or real), else 0.
Json numberValue(const Json& map, const char* key)
{
    if (map.is_object()) {
        const auto it = map.find(key);
        if (it != map.end() && it->is_number())
            return *it;
    }
    return 0;
}

Json valueOrNull(const Json& map, const char* key)
{
    if (map.is_object()) {
        const auto it = map.find(key);
        if (it != map.end())
            return *it;
    }
    return nullptr;
}

std::string textAt(const Json& map, const char* key)
{
    const Json value = valueOrNull(map, key);
    if (value.is_null())
        return {};
    return jsonTextForm(value);
}

constexpr std::array<std::uint32_t, 4> kPalette {0xFF2196F3, 0xFF66BB6A, 0xFFFFB74D, 0xFFF44336};
constexpr std::uint32_t kCheapestColor = 0xFF2196F3;
constexpr std::uint32_t kDearestColor = 0xFFF44336;

// The fraction is dropped and the index held to 0..3, so a position outside the palette takes its
// nearest end.
std::uint32_t paletteAt(double position)
{
    const auto index = std::clamp(static_cast<int>(position), 0, int(kPalette.size()) - 1);
    return kPalette[std::size_t(index)];
}

// A plan without a list price is anchored at 10.00 per 30 days.
double anchorPrice(double periodDays)
{
    // Rounded to the nearest month and at least one: 7 days gives 1 month and 1000 cents, 365 days
    // gives 12 months and 12000 cents.
    const double months = std::clamp(std::round(periodDays / 30.0), 1.0, 1000.0);
    return 1000.0 * months;
}

Json planEntry(const Json& product, int index, int count, bool isCheapest, bool isDearest)
{
    const double price = numberOr(product, "price", 0.0);
    const double period = numberOr(product, "period", 0.0);
    const auto listPrice = planNumber(product, "original_price");
    // A list price of 0 or less counts as missing. Either way the result is above 0, so the
    // division below cannot be by zero.
    const double originalPrice = listPrice && *listPrice > 0 ? *listPrice : anchorPrice(period);
    const long discount = originalPrice > price ? std::lround((originalPrice - price) / originalPrice * 100.0) : 0;

    Json badge = nullptr;
    // The dearest plan takes its badge whatever its discount is. For the others the higher
    // threshold must be tested first: 700 against 1000 is 30 %, "Best Value", and 800 is 20 %,
    // "Great Deal".
    if (isDearest)
        badge = "Most Popular";
    else if (discount >= 30)
        badge = "Best Value";
    else if (discount >= 20)
        badge = "Great Deal";

    Json entry = Json::object();
    entry["id"] = valueOrNull(product, "id");
    entry["name"] = textAt(product, "name");
    // The key is left out when there is no text, unlike the keys below that are set to null.
    if (const std::string sku = textAt(product, "apple_sku"); !sku.empty())
        entry["apple_sku"] = sku;
    // Period and price keep their JSON number type, while originalPrice is always a real.
    entry["period"] = numberValue(product, "period");
    entry["price"] = numberValue(product, "price");
    entry["originalPrice"] = originalPrice;
    entry["badge"] = badge;
    entry["color"] = planAccentColor(index, count, isCheapest, isDearest);
    entry["features"] = kPlanFeatures;
    for (const char* key : {"limit", "count", "purchase_count"})
        entry[key] = valueOrNull(product, key);
    return entry;
}

// A count of cents with its fraction dropped; none beyond what 64 bits
// hold, where a conversion would be undefined.
std::optional<std::int64_t> wholeCents(double cents)
{
    // 9.2e18 lies just below the 64-bit limit of about 9.22e18.
    if (!std::isfinite(cents) || std::fabs(cents) >= 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(cents);
}

// The name must match the table's key exactly, case included; no normalising happens here.
std::optional<std::int64_t> rulePrice(const QString& name, const std::string& key)
{
    const Json& table = displayPrices();
    if (!table.is_object())
        return std::nullopt;
    const auto plan = table.find(name.toStdString());
    if (plan == table.end() || !plan->is_object())
        return std::nullopt;
    const auto price = plan->find(key);
    if (price == plan->end() || !price->is_number())
        return std::nullopt;
    // Integers skip the conversion to double, which is exact only up to 2^53. A real such as
    // 1299.9 becomes 1299.
    if (price->is_number_integer())
        return price->get<std::int64_t>();
    return wholeCents(price->get<double>());
}

// The rule's price keys of this platform: "windows_onetime" and the same
// with "_usd".
const std::string& ruleKey(bool usd)
{
    static const std::string aud = std::string(currentPlatformKey) + "_onetime";
    static const std::string inUsd = aud + "_usd";
    return usd ? inUsd : aud;
}

} // namespace

const std::vector<std::string> kPlanFeatures {
    "Access to Quorval connection profiles",
    "Automatic server-region selection",
    "Connection status and latency visibility",
    "Multiple-device management",
    "Membership, bonus, and order history",
    "Priority customer support",
};

// A missing price or period compares as 0, so such a product sorts to the front and ties with one
// that holds 0.
int compareByPriceThenPeriod(const Json& a, const Json& b)
{
    const double pa = numberOr(a, "price", 0.0);
    const double pb = numberOr(b, "price", 0.0);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    const double da = numberOr(a, "period", 0.0);
    const double db = numberOr(b, "period", 0.0);
    if (da != db)
        return da < db ? -1 : 1;
    return 0;
}

std::vector<Json> normalizeProducts(const std::vector<Json>& products)
{
    std::vector<Json> sorted = products;
    // A stable sort keeps products with equal price and period in the order the backend sent them.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Json& a, const Json& b) { return compareByPriceThenPeriod(a, b) < 0; });

    const int count = int(sorted.size());
    int cheapest = 0;
    int dearest = 0;
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            const double price = numberOr(sorted[std::size_t(i)], "price", 0.0);
            if (price < numberOr(sorted[std::size_t(cheapest)], "price", 0.0) && price > 0)
                cheapest = i;
            // The strict comparison keeps the first of several equally dear plans: 500, 900, 900
            // gives position 1, the one with the shorter period.
            if (price > numberOr(sorted[std::size_t(dearest)], "price", 0.0))
                dearest = i;
        }
    }

    std::vector<Json> entries;
    entries.reserve(sorted.size());
    // In a list of one, position 0 is both cheapest and dearest, so that plan is badged "Most
    // Popular" but gets the cheapest colour, which planAccentColor() tests first.
    for (int i = 0; i < count; ++i)
        entries.push_back(planEntry(sorted[std::size_t(i)], i, count, i == cheapest, i == dearest));
    return entries;
}

std::uint32_t lerpArgb(std::uint32_t a, std::uint32_t b, double t)
{
    auto channel = [t](std::uint32_t from, std::uint32_t to, int shift) {
        const double x = double((from >> shift) & 0xFF);
        const double y = double((to >> shift) & 0xFF);
        // The clamp keeps a t outside 0..1 from spilling into the neighbouring channel. Halfway
        // from 0x21 to 0x66 is 67.5, rounded to 68.
        const long value = std::clamp(std::lround(x + (y - x) * t), 0L, 255L);
        return std::uint32_t(value) << shift;
    };
    return 0xFF000000u | channel(a, b, 16) | channel(a, b, 8) | channel(a, b, 0);
}

std::uint32_t planAccentColor(int index, int count, bool isCheapest, bool isDearest)
{
    if (isCheapest)
        return kCheapestColor;
    if (isDearest)
        return kDearestColor;
    if (count == 1)
        return kCheapestColor;
    // Spreads the positions over the palette's stops 0 to 3. With five plans, index 1 gives 0.75,
    // three quarters of the way from the first colour to the second. The inner max keeps the
    // clamp's upper bound from falling below its lower one, which std::clamp requires.
    const double x = double(index) / double(std::clamp(count - 1, 1, std::max(count, 1))) * 3.0;
    const double low = std::floor(x);
    const double high = std::ceil(x);
    // A whole x is a palette stop and needs no blend; with four plans that holds for each index.
    if (low == high)
        return paletteAt(x);
    return lerpArgb(paletteAt(low), paletteAt(high), x - low);
}

int planDiscountPercent(const Json& plan)
{
    const double price = numberOr(plan, "price", 0.0);
    const double original = numberOr(plan, "originalPrice", price);
    // This also rules out division by zero in the line below.
    if (original <= 0 || !(price < original))
        return 0;
    return static_cast<int>(std::lround((original - price) / original * 100.0));
}

bool planHasDiscount(const Json& plan)
{
    return planDiscountPercent(plan) >= 1;
}

std::optional<std::int64_t> usdAnchorPrice(const Json& plan)
{
    if (!planHasDiscount(plan))
        return std::nullopt;
    const auto usd = planNumber(plan, "displayPriceUsd");
    if (!usd)
        return std::nullopt;
    // The fraction is dropped before the test, so a display price below one cent counts as none.
    const auto usdCents = wholeCents(*usd);
    const double price = numberOr(plan, "price", 0.0);
    if (!usdCents || *usdCents <= 0 || price <= 0)
        return std::nullopt;
    const double original = numberOr(plan, "originalPrice", price);
    // Past 64 bits of cents there is no price to show.
    const auto hundreds = wholeCents(std::ceil(double(*usdCents) * original / price / 100.0));
    // The bound leaves room for the multiplication by 100 below. As an example, 699 US cents with
    // a price of 1000 and an original of 1500 gives 1048.5, rounded up to 11 dollars, so the
    // result is 1099.
    if (!hundreds || std::fabs(double(*hundreds)) >= 9.2e16)
        return std::nullopt;
    return std::max(*usdCents, *hundreds * 100 - 1);
}

std::optional<std::int64_t> displayPriceFor(const QString& name)
{
    return rulePrice(name, ruleKey(false));
}

std::optional<std::int64_t> displayPriceUsdFor(const QString& name)
{
    return rulePrice(name, ruleKey(true));
}

// "Semi-Annual", "semi annual" and "SEMI_ANNUAL" all become "semiannual", which lets names be
// compared across spellings.
QString normalizeProductName(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_]+"));
    return name.toLower().remove(separators);
}

std::optional<QString> storeProductCodes(const std::optional<QString>& name)
{
    static const std::array<std::pair<const char*, const char*>, 6> codes {{
        {"Daily", "OSTRELUNDEKXDAY"},
        {"Monthly", "OSTRELUNDEKXMON"},
        {"Quarterly", "OSTRELUNDEKXQUA"},
        {"Semi-Annual", "OSTRELUNDEKXSEM"},
        {"Annual", "OSTRELUNDEKXYEA"},
        {"Two-Year", "OSTRELUNDEKXTWY"},
    }};
    if (!name)
        return std::nullopt;
    // An exact name is tried first; only when none fits are both sides normalised, so "two year"
    // still finds "Two-Year".
    for (const auto& [key, code] : codes) {
        if (*name == QLatin1String(key))
            return QString::fromLatin1(code);
    }
    const QString normalised = normalizeProductName(*name);
    for (const auto& [key, code] : codes) {
        if (normalised == normalizeProductName(QString::fromLatin1(key)))
            return QString::fromLatin1(code);
    }
    return std::nullopt;
}

bool hasTwoYearPlan(const std::vector<Json>& list)
{
    return std::any_of(list.begin(), list.end(), [](const Json& item) {
        const auto period = planNumber(item, "period");
        // Both 730 and 730.0 match, since planNumber() gives a double for either.
        return period && *period == 730.0;
    });
}

std::vector<Json> plansForSale(std::vector<Json> products)
{
    std::erase_if(products, [](const Json& product) {
        const Json* id = read::field(product, "id");
        const Json* price = read::field(product, "price");
        // The order of the tests matters: each pointer is checked before it is followed, and the
        // price is read as a number only once it is known to be one.
        const bool sellable = id && !jsonTextForm(*id).empty() && read::nonEmptyString(read::field(product, "name"))
            && price && price->is_number() && price->get<double>() > 0;
        return !sellable;
    });
    return products;
}

} // namespace quorval
