#pragma once

#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_method_choice.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorval {

// The sheet's one order: POST /order for the plan the sheet was opened
// with, its publishable key and methods, the backend's word on its status
// (GET /order), and the cancellation of the order while it is pending.
class PaymentOrder : public QObject {
    Q_OBJECT

public:
    // The card processor's prefix of publishable keys.
    static inline const QString publishableKeyPrefix = QStringLiteral("pk_");
    // What the backend says of the order: paid, not paid, or no answer.
    enum class Check { paid, unpaid, unknown };
    enum class CancelOutcome { cancelled, paid, failed };

    PaymentOrder(PaymentFlow& flow, const PaymentInputs& inputs, PaymentMethodChoice& choice);

    const std::optional<QString>& id() const { return id_; }
    // The cancelled order is gone; a newer one stays.
    void forget(const std::optional<QString>& cancelled);
    const std::optional<QString>& publishableKey() const { return publishableKey_; }
    void clearPublishableKey() { publishableKey_.reset(); }
    bool isCreating() const { return creating_; }

    // The creation with its running mark, which a leave waits on.
    QCoro::Task<> start();
    QCoro::Task<> create();
    // GET /order: the status of this order.
    QCoro::Task<Check> askStatus(QString orderId);
    // A cancellation the backend refused asks the order's status before it
    // is told as failed: a paid order cannot be cancelled.
    QCoro::Task<CancelOutcome> cancelIfPending(
        std::optional<QString> orderId, std::function<void(const QString&)> onError);

Q_SIGNALS:
    // The running creation ended.
    void creationEnded();

private:
    QCoro::Task<bool> cancelPending(QString orderId);

    PaymentFlow& flow_;
    const PaymentInputs& inputs_;
    PaymentMethodChoice& choice_;
    std::optional<QString> id_;
    std::optional<QString> publishableKey_;
    bool creating_ = false;
};

} // namespace quorval
