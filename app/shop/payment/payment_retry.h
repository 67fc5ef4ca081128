#pragma once

#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_leave.h"
#include "shop/payment/payment_method_choice.h"
#include "shop/payment/payment_order.h"
#include "shop/payment/payment_status_check.h"
#include "shop/payment/payment_submission.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorval {

// Try Again on the error panel: an order that may have been paid is asked
// about first; an unpaid one is cancelled and a new one made, keeping the
// method, the card and the code the user chose.
class PaymentRetry {
public:
    struct Parts {
        PaymentFlow& flow;
        PaymentOrder& order;
        PaymentSubmission& payment;
        PaymentStatusCheck& status;
        PaymentLeave& leave;
        PaymentMethodChoice& choice;
    };

    // balanceEnabled: whether the balance may pay the new order.
    PaymentRetry(Parts parts, std::function<bool()> balanceEnabled);

    QCoro::Task<> run();

private:
    // A new order: the old one's payment, key, error and counts go.
    void resetPaymentData();
    QCoro::Task<> restartOrder(std::optional<QString> cancelledOrder);

    Parts parts_;
    std::function<bool()> balanceEnabled_;
};

} // namespace quorval
