#pragma once

#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_order.h"
#include "shop/payment/payment_submission.h"

#include <QCoro/QCoroTask>

namespace quorval {

// The backend's word on the payment: the polled check that completes or
// declines it, and the one question a retry and a leave ask before they
// cancel the order.
class PaymentStatusCheck {
public:
    PaymentStatusCheck(PaymentFlow& flow, PaymentOrder& order, PaymentSubmission& payment);

    // The check the polling made due; the one past the last fails the
    // payment as timed out.
    QCoro::Task<> check();
    // Whether the order was paid since the last check: one status request
    // before the order is cancelled; a paid one completes. An order whose
    // payment went out without an id known is asked about by its own status.
    QCoro::Task<PaymentOrder::Check> paidSinceLastCheck();

private:
    PaymentFlow& flow_;
    PaymentOrder& order_;
    PaymentSubmission& payment_;
};

} // namespace quorval
