#pragma once

// The plan entries of a product list and their figures: which plans can be
// sold, their order, marks, accent colours, discounts and rule prices.
// Numbers and JSON only (no texts of a language, no views), so the records
// fuzzer runs the backend's product lists through them as the shop does.

#include "core/json_read.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

// A number of a plan or product map; none when the key is missing or holds
// anything else.
std::optional<double> planNumber(const Json& map, const char* key);

// The platform part of the rule price keys ("windows_onetime").
inline constexpr const char* currentPlatformKey = "windows";

// The six plan feature lines as the plan entries carry them (English).
extern const std::vector<std::string> kPlanFeatures;

// Sorted plan entries of a product list (by price, then by period); the
// input is not changed.
std::vector<Json> normalizeProducts(const std::vector<Json>& products);
// Prices (missing 0), then periods (missing 0): negative, zero, positive.
int compareByPriceThenPeriod(const Json& a, const Json& b);
// The accent of a plan card, opaque ARGB.
std::uint32_t planAccentColor(int index, int count, bool isCheapest, bool isDearest);
// Each of red, green and blue blended and rounded; alpha FF.
std::uint32_t lerpArgb(std::uint32_t a, std::uint32_t b, double t);

// The saving of price on originalPrice (missing: the price) in whole
// percent, rounded; 0 when there is none.
int planDiscountPercent(const Json& plan);
// The one rule for showing a discount, on the plan card and in the plan
// sheet alike: a saving of at least one whole percent. A$10.00 to A$9.99
// is none, so no card strikes a price that the sheet calls 0 % off.
bool planHasDiscount(const Json& plan);
// The USD was-price that goes with a USD display price, ending in 99 cents.
std::optional<std::int64_t> usdAnchorPrice(const Json& plan);
// The rule's display prices of a plan name for this platform, in cents.
std::optional<std::int64_t> displayPriceFor(const QString& name);
std::optional<std::int64_t> displayPriceUsdFor(const QString& name);

// Lower case without white space, hyphens and underscores.
QString normalizeProductName(const QString& name);
// The store product code of a plan name, or none.
std::optional<QString> storeProductCodes(const std::optional<QString>& name);
// Some element is a map whose "period" is a number equal to 730.
bool hasTwoYearPlan(const std::vector<Json>& list);

// The products the shop can offer, in their order: each with an id to order
// it by, a name and a price above 0. A product read from nulls has none of
// them, and would be a blank tile selling a free plan.
std::vector<Json> plansForSale(std::vector<Json> products);

} // namespace quorval
