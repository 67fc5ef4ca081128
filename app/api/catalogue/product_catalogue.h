#pragma once

// The plan catalogue: the backend's product maps turned into the plan
// entries every purchase view works with, and the small vocabulary all
// plan texts go through (prices, was-prices, periods, plan names, badges,
// store codes). Pure functions of their arguments, the rule tables of
// records/referral.h and the currency labels of AppConstants.

#include "core/json_read.h"
#include "l10n/app_localizations.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace quorval {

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

// AUD text of display_price, else price, else 0.
QString formatPrice(const Json& plan);
// AUD text of originalPrice, else price, else 0.
QString formatOriginalPrice(const Json& plan);
// The saving of price on originalPrice (missing: the price) in whole
// percent, rounded; 0 when there is none.
int planDiscountPercent(const Json& plan);
// The one rule for showing a discount, on the plan card and in the plan
// sheet alike: a saving of at least one whole percent. A$10.00 to A$9.99
// is none, so no card strikes a price that the sheet calls 0 % off.
bool planHasDiscount(const Json& plan);
// The USD was-price that goes with a USD display price, ending in 99 cents.
std::optional<std::int64_t> usdAnchorPrice(const Json& plan);
std::optional<QString> formatUsdAnchorPrice(const Json& plan);
// The rule's display prices of a plan name for this platform, in cents.
std::optional<std::int64_t> displayPriceFor(const QString& name);
std::optional<std::int64_t> displayPriceUsdFor(const QString& name);

// Empty for none; the localised badge of a known badge text; any other
// text unchanged.
QString localizeBadge(const AppLocalizations& messages, const std::optional<QString>& badge);
// Whole days, else hours, else minutes, with their localised unit.
QString formatPeriodDuration(const AppLocalizations& messages, double periodDays);
// A length that may hold a part of a day (a plan's period times a
// quantity): in the largest unit that counts it whole, days, else hours,
// else minutes, so that 3 x 12 hours reads 36 hours, never 1 day.
QString formatTotalDuration(const AppLocalizations& messages, double days);
// Lower case without white space, hyphens and underscores.
QString normalizeProductName(const QString& name);
// The store product code of a plan name, or none.
std::optional<QString> storeProductCodes(const std::optional<QString>& name);
// Some element is a map whose "period" is a number equal to 730.
bool hasTwoYearPlan(const std::vector<Json>& list);
// The six localised plan feature lines, in their fixed order.
QStringList planFeatureLines(const AppLocalizations& messages);

struct ProductHelper {
    // The localised plan name; an unmapped name is written to the debug
    // log and shown as the name followed by " Package".
    static QString getProductName(const AppLocalizations& messages, const QString& name);
};

// The catalogue for views: `Catalogue.productName(messages, name)` and the
// rest; lists and maps as QML sees them.
class Catalogue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Catalogue* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString productName(quorval::AppLocalizations* messages, const QString& name) const;
    Q_INVOKABLE QString periodDuration(quorval::AppLocalizations* messages, double periodDays) const;
    Q_INVOKABLE QString totalDuration(quorval::AppLocalizations* messages, double days) const;
    Q_INVOKABLE QString badge(quorval::AppLocalizations* messages, const QString& badge) const;
    Q_INVOKABLE QStringList featureLines(quorval::AppLocalizations* messages) const;
    Q_INVOKABLE QVariantList normalizeProducts(const QVariantList& products) const;
    Q_INVOKABLE QString formatPrice(const QVariantMap& plan) const;
    Q_INVOKABLE QString formatOriginalPrice(const QVariantMap& plan) const;
    Q_INVOKABLE bool planHasDiscount(const QVariantMap& plan) const;
    // Empty when there is none.
    Q_INVOKABLE QString formatUsdAnchorPrice(const QVariantMap& plan) const;

private:
    Catalogue() = default;
};

} // namespace quorval
