/*
 * Keeps a plan map and a quantity, and works out price, period, discount and colour from them at
 * each read. Nothing derived is stored, so the setters only need to emit changed() for the
 * bindings to read again.
 */
#include "shop/plan_purchase_sheet.h"

#include "api/catalogue/product_catalogue.h"
#include "api/catalogue/variant_json.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quorval {

namespace {

std::optional<double> numberAt(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return number;
}

} // namespace

PlanPurchaseSheet::PlanPurchaseSheet(QObject* parent)
    : QObject(parent)
{
}

void PlanPurchaseSheet::setPlan(const QVariantMap& plan)
{
    plan_ = plan;
    Q_EMIT changed();
}

void PlanPurchaseSheet::setQuantity(int quantity)
{
    const int clamped = std::clamp(quantity, minimumQuantity, maximumQuantity);
    // Compared after clamping: asking for 20 while at 12 emits nothing.
    if (clamped == quantity_)
        return;
    quantity_ = clamped;
    Q_EMIT changed();
}

double PlanPurchaseSheet::totalPrice() const
{
    // A display price of 0 is present and therefore wins over "price". A unit of 500 with quantity
    // 3 gives 1500.
    const double unit = numberAt(plan_, "display_price").value_or(numberAt(plan_, "price").value_or(0.0));
    return unit * quantity_;
}

double PlanPurchaseSheet::period() const
{
    return numberAt(plan_, "period").value_or(30.0);
}

int PlanPurchaseSheet::periodDays() const
{
    // The cast cuts off the fraction: 30.9 gives 30, and half a day gives 0.
    return static_cast<int>(period());
}

// The plan card's own rule, so that the two never disagree.
int PlanPurchaseSheet::discountPercent() const
{
    return planDiscountPercent(jsonFromVariant(plan_));
}

bool PlanPurchaseSheet::hasDiscount() const
{
    return planHasDiscount(jsonFromVariant(plan_));
}

QString PlanPurchaseSheet::planColor() const
{
    const auto argb = numberAt(plan_, "color");
    if (!argb)
        return QStringLiteral("transparent");
    // The unsigned 32-bit step keeps the alpha byte: 4278190335 is 0xFF0000FF and gives
    // "#ff0000ff".
    return QColor::fromRgba(static_cast<QRgb>(static_cast<std::uint32_t>(*argb))).name(QColor::HexArgb);
}

void PlanPurchaseSheet::increment()
{
    if (canIncrement())
        setQuantity(quantity_ + 1);
}

void PlanPurchaseSheet::decrement()
{
    if (canDecrement())
        setQuantity(quantity_ - 1);
}

} // namespace quorval
