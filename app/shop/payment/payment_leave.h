#pragma once

#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_order.h"
#include "shop/payment/payment_status_check.h"
#include "shop/payment/payment_submission.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace quorval {

// The way out of the sheet: the order is cancelled (after the running
// creation and payment are waited for, and one last status question) and
// the sheet closes; a first failed cancellation stays on the error panel,
// a second closes all the same.
class PaymentLeave : public QObject {
    Q_OBJECT

public:
    PaymentLeave(PaymentFlow& flow, PaymentOrder& order, PaymentSubmission& payment, PaymentStatusCheck& status);

    bool isCancelling() const { return cancelling_; }
    int cancelFailures() const { return cancelFailures_; }
    // A new order: no cancellation of it has failed.
    void resetFailures() { cancelFailures_ = 0; }

    QCoro::Task<> run();

Q_SIGNALS:
    // The sheet closes with no result.
    void closeRequested();

private:
    PaymentFlow& flow_;
    PaymentOrder& order_;
    PaymentSubmission& payment_;
    PaymentStatusCheck& status_;
    bool cancelling_ = false;
    int cancelFailures_ = 0;
};

} // namespace quorval
