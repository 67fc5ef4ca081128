/*
 * Turns plan entries, names and durations into display texts and offers them to QML. The free
 * functions work on Json and take their wording from an AppLocalizations; the figures behind them
 * come from the plan entry functions. The Catalogue methods are thin wrappers that convert between
 * QVariant and Json and handle a null messages pointer. No call leaves state behind for the next,
 * apart from constant lookup tables built on first use.
 */
#include "api/catalogue/product_catalogue.h"

#include "api/api_logging.h"
#include "api/catalogue/variant_json.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

#include <QQmlEngine>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace quorval {

namespace {

// The text is fetched through a function at each call, so the static table holds no translated
// string and follows whichever messages object is passed.
struct NameRow {
    std::initializer_list<const char*> words;
    QString (*name)(const AppLocalizations&);
};

} // namespace

// A display_price that is null or text falls through to price.
QString formatPrice(const Json& plan)
{
    if (const auto display = planNumber(plan, "display_price"))
        return formatAud(*display);
    return formatAud(planNumber(plan, "price").value_or(0.0));
}

QString formatOriginalPrice(const Json& plan)
{
    if (const auto original = planNumber(plan, "originalPrice"))
        return formatAud(*original);
    return formatAud(planNumber(plan, "price").value_or(0.0));
}

std::optional<QString> formatUsdAnchorPrice(const Json& plan)
{
    if (const auto anchor = usdAnchorPrice(plan))
        return formatUsd(double(*anchor));
    return std::nullopt;
}

// The comparison is exact and case-sensitive, and planEntry() writes these English texts. A badge
// reworded there must be reworded here as well, or it appears untranslated.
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

// Lengths are counted in microseconds as integers, so the remainder tests below are exact.
constexpr std::int64_t kDurationDay = 86'400'000'000;
constexpr std::int64_t kDurationHour = 3'600'000'000;
constexpr std::int64_t kDurationMinute = 60'000'000;

std::int64_t durationMicros(double days)
{
    // Rounding absorbs the binary error of fractions such as a third of a day, which must come out
    // as exactly 8 hours. The product has to fit 64 bits, about 106 million days.
    return static_cast<std::int64_t>(std::llround(days * double(kDurationDay)));
}

} // namespace

// What is left below the chosen unit is dropped: 1.5 days reads as 1 day, 0.5 as 12 hours, 0.01 as
// 14 minutes and 0 as 0 minutes.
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
    // In both cases formatPeriodDuration() picks the right unit: whole days, or minutes for less
    // than an hour.
    if (micros % kDurationDay == 0 || micros < kDurationHour)
        return formatPeriodDuration(messages, days);
    if (micros % kDurationHour == 0) {
        const std::int64_t hours = micros / kDurationHour;
        return QString::number(hours) + QLatin1Char(' ') + messages.hourUnit(hours);
    }
    // Reached when the length is not a whole number of hours: 1.53125 days is 36.75 hours and
    // reads as 2205 minutes. Leftover seconds are dropped.
    const std::int64_t minutes = micros / kDurationMinute;
    return QString::number(minutes) + QLatin1Char(' ') + messages.minuteUnit(minutes);
}

// The order is that of kPlanFeatures, so a change to one list needs the same change in the other.
QStringList planFeatureLines(const AppLocalizations& messages)
{
    return {messages.planFeatureConnectionProfiles(), messages.planFeatureRegionSelection(),
        messages.planFeatureStatusAndLatency(), messages.planFeatureDeviceManagement(), messages.planFeatureHistory(),
        messages.priorityCustomerSupport()};
}

QString ProductHelper::getProductName(const AppLocalizations& messages, const QString& name)
{
    // The words are compared with a normalised name, so they must be lower case without spaces,
    // hyphens or underscores; "semi-annual" in this table would never match.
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
    // This works on the raw name, because normalising has removed the space. The cheap suffix test
    // spares other names the regular expression.
    if (name.endsWith(QLatin1String(" Days"))) {
        static const QRegularExpression daysName(QStringLiteral("^(\\d+) Days$"));
        const QRegularExpressionMatch match = daysName.match(name);
        bool ok = false;
        const qint64 days = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        // False when the pattern did not match and also when the digits exceed 64 bits; both go on
        // to the fallback below. "45 Days" gives 45.
        if (ok)
            return messages.daysPackage(days);
    }
    qCDebug(lcApiProvider).noquote() << QStringLiteral(
        "ProductHelper.getProductName: unmapped product name \"%1\" (normalised \"%2\") \u2014 falling back to "
        "untranslated English. Add a case above and an l10n key for this plan.")
                                            .arg(name, normalised);
    return name + QStringLiteral(" Package");
}

// The constructor is private, so the QML engine obtains its singleton here. JavaScript ownership
// leaves the deletion to the engine.
Catalogue* Catalogue::create(QQmlEngine*, QJSEngine*)
{
    auto* catalogue = new Catalogue;
    QQmlEngine::setObjectOwnership(catalogue, QQmlEngine::JavaScriptOwnership);
    return catalogue;
}

QString Catalogue::productName(AppLocalizations* messages, const QString& name) const
{
    // Without messages the raw name is returned, as badge() does with its text, while the duration
    // and feature methods return nothing to show.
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
    // The namespace must be spelled out: inside the class the plain name finds the member
    // function, which hides the free one. The same holds for the wrappers below.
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
    // QML cannot read a std::optional, so none is passed on as an empty string.
    return quorval::formatUsdAnchorPrice(jsonFromVariant(plan)).value_or(QString());
}

} // namespace quorval
