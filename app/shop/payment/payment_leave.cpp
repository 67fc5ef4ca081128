/*
 * Runs the leave as one coroutine: it stops the round and the polling, waits out running requests,
 * asks once more whether the order is paid, then cancels it. Payment found at either step
 * completes the flow instead of closing without a result. After each wait it checks that the
 * object or the sheet is still there before touching members.
 */
#include "shop/payment/payment_leave.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace quorval {

PaymentLeave::PaymentLeave(
    PaymentFlow& flow, PaymentOrder& order, PaymentSubmission& payment, PaymentStatusCheck& status)
    : flow_(flow)
    , order_(order)
    , payment_(payment)
    , status_(status)
{
}

QCoro::Task<> PaymentLeave::run()
{
    const QPointer<PaymentLeave> self(this);
    // A second press during a running leave does nothing.
    if (cancelling_)
        co_return;
    flow_.round().end();
    cancelling_ = true;
    flow_.polling().stop();
    flow_.notifyChanged();
    // The order a running creation makes is the one to cancel, and a
    // payment on its way may pay it meanwhile: both are waited for.
    while (order_.isCreating() || payment_.isRunning()) {
        if (order_.isCreating())
            co_await qCoro(&order_, &PaymentOrder::creationEnded);
        else
            co_await qCoro(&payment_, &PaymentSubmission::requestEnded);
        if (!self)
            co_return;
    }
    // Taken after the waits, so a sheet closed meanwhile ends the leave here.
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    if (!shown)
        co_return;
    auto checking = status_.paidSinceLastCheck();
    const PaymentOrder::Check check = co_await std::move(checking);
    if (!shown)
        co_return;
    if (check == PaymentOrder::Check::paid) {
        cancelling_ = false;
        flow_.complete();
        co_return;
    }
    bool ok = true;
    QString reported;
    // A payment already completed has nothing to cancel, so ok stays true and the sheet closes.
    if (!flow_.isCompleted()) {
        const std::optional<QString> order = order_.id();
        auto cancelling = order_.cancelIfPending(order, [&reported](const QString& message) { reported = message; });
        const PaymentOrder::CancelOutcome outcome = co_await std::move(cancelling);
        if (!shown)
            co_return;
        if (outcome == PaymentOrder::CancelOutcome::paid) {
            cancelling_ = false;
            flow_.complete();
            co_return;
        }
        ok = outcome == PaymentOrder::CancelOutcome::cancelled;
        if (ok)
            order_.forget(order);
    }
    if (ok) {
        Q_EMIT closeRequested();
        co_return;
    }
    // The first failure clears cancelling_ so that the user can press again; a second raises the
    // count to 2 and goes on to close.
    ++cancelFailures_;
    const QString message = reported.isEmpty() ? flow_.texts().couldNotCancelPendingOrder() : reported;
    if (cancelFailures_ == 1) {
        cancelling_ = false;
        flow_.showError(message);
        flow_.showErrorSnack(message);
        co_return;
    }
    if (flow_.deps().isTopRoute())
        Q_EMIT closeRequested();
}

} // namespace quorval
