#pragma once

// The plan catalogue: the backend's product maps turned into the plan
// entries every purchase view works with, and the small vocabulary all
// plan texts go through (prices, was-prices, periods, plan names, badges,
// store codes). Pure functions of their arguments, the rule tables of
// records/referral.h and the currency labels of AppConstants; the entries
// themselves and their figures are plan_entries.h's.

#include "api/catalogue/plan_entries.h"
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

// AUD text of display_price, else price, else 0.
QString formatPrice(const Json& plan);
// AUD text of originalPrice, else price, else 0.
QString formatOriginalPrice(const Json& plan);
// The USD text of usdAnchorPrice, or none.
std::optional<QString> formatUsdAnchorPrice(const Json& plan);

// Empty for none; the localised badge of a known badge text; any other
// text unchanged.
QString localizeBadge(const AppLocalizations& messages, const std::optional<QString>& badge);
// Whole days, else hours, else minutes, with their localised unit.
QString formatPeriodDuration(const AppLocalizations& messages, double periodDays);
// A length that may hold a part of a day (a plan's period times a
// quantity): in the largest unit that counts it whole, days, else hours,
// else minutes, so that 3 x 12 hours reads 36 hours, never 1 day.
QString formatTotalDuration(const AppLocalizations& messages, double days);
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
