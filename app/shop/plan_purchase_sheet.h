#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The plan sheet's state: one plan and how many of its periods to buy
// (1 to 12), with the totals the sheet shows.
class PlanPurchaseSheet : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlanPurchaseSheetState)
    Q_PROPERTY(QVariantMap plan READ plan WRITE setPlan NOTIFY changed)
    Q_PROPERTY(int quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(bool canDecrement READ canDecrement NOTIFY changed)
    Q_PROPERTY(bool canIncrement READ canIncrement NOTIFY changed)
    Q_PROPERTY(double totalPrice READ totalPrice NOTIFY changed)
    Q_PROPERTY(double totalDays READ totalDays NOTIFY changed)
    Q_PROPERTY(int periodDays READ periodDays NOTIFY changed)
    Q_PROPERTY(double period READ period NOTIFY changed)
    Q_PROPERTY(int discountPercent READ discountPercent NOTIFY changed)
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY changed)
    // The plan's "color" as ARGB, or transparent (the view then takes the
    // theme's primary colour).
    Q_PROPERTY(QString planColor READ planColor NOTIFY changed)

public:
    static constexpr int minimumQuantity = 1;
    static constexpr int maximumQuantity = 12;

    explicit PlanPurchaseSheet(QObject* parent = nullptr);

    const QVariantMap& plan() const { return plan_; }
    void setPlan(const QVariantMap& plan);
    int quantity() const { return quantity_; }
    // Clamped to 1..12.
    void setQuantity(int quantity);
    bool canDecrement() const { return quantity_ > minimumQuantity; }
    bool canIncrement() const { return quantity_ < maximumQuantity; }
    // ("display_price", else "price", else 0) × quantity, in cents.
    double totalPrice() const;
    // "period" in days as the plan gives it (30 when absent): a plan
    // shorter than a day reads in hours or minutes.
    double period() const;
    // The period as whole days.
    int periodDays() const;
    // The period times the quantity, in days, parts of a day kept.
    double totalDays() const { return period() * quantity_; }
    // round((o − p) / o × 100) when p < o and o > 0, else 0.
    int discountPercent() const;
    bool hasDiscount() const;
    QString planColor() const;

    Q_INVOKABLE void increment();
    Q_INVOKABLE void decrement();

Q_SIGNALS:
    void changed();

private:
    QVariantMap plan_;
    int quantity_ = minimumQuantity;
};

} // namespace quorval
