#include "api/catalogue/product_catalogue.h"

#include "api/api_logging.h"
#include "api/catalogue/variant_json.h"
#include "api/records/referral.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

#include <QQmlEngine>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorval {

namespace {

std::optional<double> numberAt(const Json& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

double numberOr(const Json& map, const char* key, double absent)
{
    return numberAt(map, key).value_or(absent);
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

std::uint32_t paletteAt(double position)
{
    const auto index = std::clamp(static_cast<int>(position), 0, int(kPalette.size()) - 1);
    return kPalette[std::size_t(index)];
}

// A plan without a list price is anchored at 10.00 per 30 days.
double anchorPrice(double periodDays)
{
    const double months = std::clamp(std::round(periodDays / 30.0), 1.0, 1000.0);
    return 1000.0 * months;
}

Json planEntry(const Json& product, int index, int count, bool isCheapest, bool isDearest)
{
    const double price = numberOr(product, "price", 0.0);
    const double period = numberOr(product, "period", 0.0);
    const auto listPrice = numberAt(product, "original_price");
    const double originalPrice = listPrice && *listPrice > 0 ? *listPrice : anchorPrice(period);
    const long discount = originalPrice > price ? std::lround((originalPrice - price) / originalPrice * 100.0) : 0;

    Json badge = nullptr;
    if (isDearest)
        badge = "Most Popular";
    else if (discount >= 30)
        badge = "Best Value";
    else if (discount >= 20)
        badge = "Great Deal";

    Json entry = Json::object();
    entry["id"] = valueOrNull(product, "id");
    entry["name"] = textAt(product, "name");
    if (const std::string sku = textAt(product, "apple_sku"); !sku.empty())
        entry["apple_sku"] = sku;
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
    if (price->is_number_integer())
        return price->get<std::int64_t>();
    return static_cast<std::int64_t>(price->get<double>());
}

std::string ruleKey()
{
    return std::string(currentPlatformKey) + "_onetime";
}

struct NameRow {
    std::initializer_list<const char*> words;
    QString (*name)(const AppLocalizations&);
};

} // namespace

const std::vector<std::string> kPlanFeatures {
    "Access to Quorval connection profiles",
    "Automatic server-region selection",
    "Connection status and latency visibility",
    "Multiple-device management",
    "Membership, bonus, and order history",
    "Priority customer support",
};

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
            if (price > numberOr(sorted[std::size_t(dearest)], "price", 0.0))
                dearest = i;
        }
    }

    std::vector<Json> entries;
    entries.reserve(sorted.size());
    for (int i = 0; i < count; ++i)
        entries.push_back(planEntry(sorted[std::size_t(i)], i, count, i == cheapest, i == dearest));
    return entries;
}

std::uint32_t lerpArgb(std::uint32_t a, std::uint32_t b, double t)
{
    auto channel = [t](std::uint32_t from, std::uint32_t to, int shift) {
        const double x = double((from >> shift) & 0xFF);
        const double y = double((to >> shift) & 0xFF);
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
    const double x = double(index) / double(std::clamp(count - 1, 1, std::max(count, 1))) * 3.0;
    const double low = std::floor(x);
    const double high = std::ceil(x);
    if (low == high)
        return paletteAt(x);
    return lerpArgb(paletteAt(low), paletteAt(high), x - low);
}

QString formatPrice(const Json& plan)
{
    if (const auto display = numberAt(plan, "display_price"))
        return formatAud(*display);
    return formatAud(numberOr(plan, "price", 0.0));
}

QString formatOriginalPrice(const Json& plan)
{
    if (const auto original = numberAt(plan, "originalPrice"))
        return formatAud(*original);
    return formatAud(numberOr(plan, "price", 0.0));
}

int planDiscountPercent(const Json& plan)
{
    const double price = numberOr(plan, "price", 0.0);
    const double original = numberOr(plan, "originalPrice", price);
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
    const auto usd = numberAt(plan, "displayPriceUsd");
    if (!usd)
        return std::nullopt;
    const auto usdCents = static_cast<std::int64_t>(*usd);
    const double price = numberOr(plan, "price", 0.0);
    if (usdCents <= 0 || price <= 0)
        return std::nullopt;
    const double original = numberOr(plan, "originalPrice", price);
    const auto anchor = static_cast<std::int64_t>(std::ceil(double(usdCents) * original / price / 100.0)) * 100;
    return std::max(usdCents, anchor - 1);
}

std::optional<QString> formatUsdAnchorPrice(const Json& plan)
{
    if (const auto anchor = usdAnchorPrice(plan))
        return formatUsd(double(*anchor));
    return std::nullopt;
}

std::optional<std::int64_t> displayPriceFor(const QString& name)
{
    return rulePrice(name, ruleKey());
}

std::optional<std::int64_t> displayPriceUsdFor(const QString& name)
{
    // Appended in place: GCC 12 misreads the temporary of `ruleKey() + ...`
    // as written past its end (-Warray-bounds) once inlined.
    std::string key = ruleKey();
    key.append("_usd");
    return rulePrice(name, key);
}

QString localizeBadge(const AppLocalizations& messages, const std::optional<QString>& badge)
{
    if (!badge || badge->isEmpty())
        return {};
    if (*badge == QLatin1String("Best Value"))
        return messages.bestValue();
    if (*badge == QLatin1String("Most Popular") || *badge == QLatin1String("MOST_POPULAR"))
        return messages.mostPopular();
    if (*badge == QLatin1String("Great Deal"))
        return messages.greatDeal();
    return *badge;
}

namespace {

constexpr std::int64_t kDurationDay = 86'400'000'000;
constexpr std::int64_t kDurationHour = 3'600'000'000;
constexpr std::int64_t kDurationMinute = 60'000'000;

std::int64_t durationMicros(double days)
{
    return static_cast<std::int64_t>(std::llround(days * double(kDurationDay)));
}

} // namespace

QString formatPeriodDuration(const AppLocalizations& messages, double periodDays)
{
    const std::int64_t micros = durationMicros(periodDays);
    const std::int64_t days = micros / kDurationDay;
    if (days > 0)
        return QString::number(days) + QLatin1Char(' ') + messages.dayUnit(days);
    const std::int64_t hours = micros / kDurationHour;
    if (hours < 1) {
        const std::int64_t minutes = micros / kDurationMinute;
        return QString::number(minutes) + QLatin1Char(' ') + messages.minuteUnit(minutes);
    }
    return QString::number(hours) + QLatin1Char(' ') + messages.hourUnit(hours);
}

QString formatTotalDuration(const AppLocalizations& messages, double days)
{
    const std::int64_t micros = durationMicros(days);
    if (micros % kDurationDay == 0 || micros < kDurationHour)
        return formatPeriodDuration(messages, days);
    if (micros % kDurationHour == 0) {
        const std::int64_t hours = micros / kDurationHour;
        return QString::number(hours) + QLatin1Char(' ') + messages.hourUnit(hours);
    }
    const std::int64_t minutes = micros / kDurationMinute;
    return QString::number(minutes) + QLatin1Char(' ') + messages.minuteUnit(minutes);
}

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
        const auto period = numberAt(item, "period");
        return period && *period == 730.0;
    });
}

QStringList planFeatureLines(const AppLocalizations& messages)
{
    return {messages.planFeatureConnectionProfiles(), messages.planFeatureRegionSelection(),
        messages.planFeatureStatusAndLatency(), messages.planFeatureDeviceManagement(), messages.planFeatureHistory(),
        messages.priorityCustomerSupport()};
}

QString ProductHelper::getProductName(const AppLocalizations& messages, const QString& name)
{
    static const std::array<NameRow, 7> rows {{
        {{"daily", "day"}, [](const AppLocalizations& m) { return m.dailyPackage(); }},
        {{"weekly", "week"}, [](const AppLocalizations& m) { return m.weeklyPackage(); }},
        {{"monthly", "month"}, [](const AppLocalizations& m) { return m.monthlyPackage(); }},
        {{"quarterly", "quarter"}, [](const AppLocalizations& m) { return m.quarterlyPackage(); }},
        {{"semiannual", "semiannually", "halfyear", "halfyearly"},
            [](const AppLocalizations& m) { return m.semiAnnualPackage(); }},
        {{"annual", "annually", "yearly", "year", "1year", "1years", "oneyear", "oneyears"},
            [](const AppLocalizations& m) { return m.annualPackage(); }},
        {{"2year", "2years", "twoyear", "twoyears", "biennial"},
            [](const AppLocalizations& m) { return m.twoYearPackage(); }},
    }};
    const QString normalised = normalizeProductName(name);
    for (const NameRow& row : rows) {
        for (const char* word : row.words) {
            if (normalised == QLatin1String(word))
                return row.name(messages);
        }
    }
    if (name.endsWith(QLatin1String(" Days"))) {
        static const QRegularExpression daysName(QStringLiteral("^(\\d+) Days$"));
        const QRegularExpressionMatch match = daysName.match(name);
        bool ok = false;
        const qint64 days = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        if (ok)
            return messages.daysPackage(days);
    }
    qCDebug(lcApiProvider).noquote() << QStringLiteral(
        "ProductHelper.getProductName: unmapped product name \"%1\" (normalised \"%2\") \u2014 falling back to "
        "untranslated English. Add a case above and an l10n key for this plan.")
                                            .arg(name, normalised);
    return name + QStringLiteral(" Package");
}

Catalogue* Catalogue::create(QQmlEngine*, QJSEngine*)
{
    auto* catalogue = new Catalogue;
    QQmlEngine::setObjectOwnership(catalogue, QQmlEngine::JavaScriptOwnership);
    return catalogue;
}

QString Catalogue::productName(AppLocalizations* messages, const QString& name) const
{
    return messages ? ProductHelper::getProductName(*messages, name) : name;
}

QString Catalogue::periodDuration(AppLocalizations* messages, double periodDays) const
{
    return messages ? formatPeriodDuration(*messages, periodDays) : QString();
}

QString Catalogue::totalDuration(AppLocalizations* messages, double days) const
{
    return messages ? formatTotalDuration(*messages, days) : QString();
}

QString Catalogue::badge(AppLocalizations* messages, const QString& badge) const
{
    return messages ? localizeBadge(*messages, badge) : badge;
}

QStringList Catalogue::featureLines(AppLocalizations* messages) const
{
    return messages ? planFeatureLines(*messages) : QStringList();
}

QVariantList Catalogue::normalizeProducts(const QVariantList& products) const
{
    std::vector<Json> list;
    list.reserve(std::size_t(products.size()));
    for (const QVariant& product : products)
        list.push_back(jsonFromVariant(product));
    QVariantList entries;
    for (const Json& entry : quorval::normalizeProducts(list))
        entries.push_back(variantFromJson(entry));
    return entries;
}

QString Catalogue::formatPrice(const QVariantMap& plan) const
{
    return quorval::formatPrice(jsonFromVariant(plan));
}

QString Catalogue::formatOriginalPrice(const QVariantMap& plan) const
{
    return quorval::formatOriginalPrice(jsonFromVariant(plan));
}

bool Catalogue::planHasDiscount(const QVariantMap& plan) const
{
    return quorval::planHasDiscount(jsonFromVariant(plan));
}

QString Catalogue::formatUsdAnchorPrice(const QVariantMap& plan) const
{
    return quorval::formatUsdAnchorPrice(jsonFromVariant(plan)).value_or(QString());
}

} // namespace quorval
