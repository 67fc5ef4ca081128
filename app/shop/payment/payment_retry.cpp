#include "shop/payment/payment_retry.h"

namespace quorval {

PaymentRetry::PaymentRetry(Parts parts, std::function<bool()> balanceEnabled)
    : parts_(parts)
    , balanceEnabled_(std::move(balanceEnabled))
{
}

void PaymentRetry::resetPaymentData()
{
    parts_.choice.reset();
    parts_.order.clearPublishableKey();
    parts_.payment.reset();
    parts_.flow.clearError();
    parts_.flow.polling().reset();
    parts_.leave.resetFailures();
    parts_.flow.clearCompleted();
}

QCoro::Task<> PaymentRetry::restartOrder(std::optional<QString> cancelledOrder)
{
    PaymentFlow& flow = parts_.flow;
    PaymentMethodChoice& choice = parts_.choice;
    parts_.order.forget(cancelledOrder);
    // The retry keeps what the user chose, as it keeps the card and the
    // code: the method stays chosen when the new order offers it.
    const std::optional<QString> chosen = choice.chosen();
    resetPaymentData();
    flow.notifyChanged();
    const AnswerRound::Ticket shown = flow.sheet().ticket();
    if (!shown)
        co_return;
    auto starting = parts_.order.start();
    co_await std::move(starting);
    if (!shown || !chosen || flow.state() != PaymentState::selectMethod)
        co_return;
    if (!choice.offeredMethods().contains(*chosen))
        co_return;
    if (*chosen == PaymentMethodChoice::balanceMethod && !balanceEnabled_())
        co_return;
    choice.choose(*chosen);
    flow.notifyChanged();
}

QCoro::Task<> PaymentRetry::run()
{
    PaymentFlow& flow = parts_.flow;
    if (parts_.leave.isCancelling())
        co_return;
    // Cancel stays enabled while the retry runs; a leave ends this round,
    // and the retry makes no new order behind it.
    const AnswerRound::Ticket round = flow.round().next();
    flow.polling().stop();
    flow.clearError();
    flow.setState(PaymentState::processing);
    auto checking = parts_.status.paidSinceLastCheck();
    const PaymentOrder::Check check = co_await std::move(checking);
    if (!round)
        co_return;
    if (check == PaymentOrder::Check::paid) {
        flow.complete();
        co_return;
    }
    if (check == PaymentOrder::Check::unknown) {
        // An order not asked about is not cancelled: it may have been paid.
        flow.fail(flow.texts().paymentVerificationTimedOut());
        co_return;
    }
    const std::optional<QString> order = flow.isCompleted() ? std::nullopt : parts_.order.id();
    QString reported;
    auto cancelling = parts_.order.cancelIfPending(order, [&reported](const QString& message) { reported = message; });
    const PaymentOrder::CancelOutcome outcome = co_await std::move(cancelling);
    if (!round)
        co_return;
    if (outcome == PaymentOrder::CancelOutcome::paid) {
        flow.complete();
        co_return;
    }
    if (outcome == PaymentOrder::CancelOutcome::cancelled) {
        auto restarting = restartOrder(order);
        co_await std::move(restarting);
        co_return;
    }
    const QString message = reported.isEmpty() ? flow.texts().couldNotCancelPendingOrder() : reported;
    flow.fail(message);
    flow.showErrorSnack(message);
}

} // namespace quorval
