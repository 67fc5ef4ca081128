/*
 * Asks the backend whether the payment went through and confirms the order once it did. check()
 * serves the polling and drives the flow to completion or failure, while paidSinceLastCheck() only
 * reports paid, unpaid or unknown and leaves the flow's state to its caller. Both test a ticket
 * after each wait, so that a late answer is dropped.
 */
#include "shop/payment/payment_status_check.h"

#include "api/api_client.h"
#include "api/api_service.h"
#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "shop/payment/payment_answers.h"
#include "shop/payment/payment_logging.h"

namespace quorval {

using Json = nlohmann::ordered_json;

PaymentStatusCheck::PaymentStatusCheck(PaymentFlow& flow, PaymentOrder& order, PaymentSubmission& payment)
    : flow_(flow)
    , order_(order)
    , payment_(payment)
{
}

QCoro::Task<> PaymentStatusCheck::check()
{
    if (!order_.id())
        co_return;
    PaymentPolling& polling = flow_.polling();
    // The check is counted before the token and the payment id are looked at, so a check that
    // cannot ask still uses up one of the allowed number.
    if (polling.countCheck()) {
        polling.stop();
        flow_.fail(flow_.texts().paymentVerificationTimedOut());
        co_return;
    }
    if (!flow_.token() || !payment_.id())
        co_return;
    // The ticket and both ids are taken before the first wait: the members may change while this
    // coroutine is suspended, and the answer must be matched to what was asked.
    const AnswerRound::Ticket round = flow_.round().ticket();
    const std::int64_t payment = *payment_.id();
    const QString order = *order_.id();
    try {
        auto preparing = PaymentFlow::prepareClient();
        co_await std::move(preparing);
        if (!round)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus: paymentId=" + QString::number(payment)
                + ", pollCount=" + QString::number(polling.pollCount());
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!round)
            co_return;
        // The backend no longer knows the session: the user is asked to
        // sign in again; the order stays, and a check under the new session
        // can still finish it.
        if (response.code == response_code::unauthorized)
            ApiService::instance().reportSessionRefused(ApiService::instance().sessionTicket());
        // An answer with an error code or without data counts as a failed check, but it does not
        // end the flow; a later check can ask again.
        polling.noteCheck(response.code == 0 && response.data);
        if (response.code != 0 || !response.data)
            co_return;
        const QString status = paymentMemberText(*response.data, "status");
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus response: status=" + status;
        if (isPaidStatus(status)) {
            qCInfo(lcPayment).noquote() << "[Payment] confirmOrder: orderId=" + order;
            auto confirming = OrderApi(ApiClient::instance()).confirmOrder(order.toStdString());
            co_await std::move(confirming);
            if (!round)
                co_return;
            // Reached only after confirmOrder has come back without throwing. If it throws, the
            // flow is not completed here and the catch below notes a failed check, even though the
            // payment's answer was noted as good.
            flow_.complete();
            co_return;
        }
        // Both spellings of the cancelled status end the flow. A status that is neither here nor
        // counted as paid changes nothing, and polling goes on.
        if (status == QLatin1String("failed") || status == QLatin1String("canceled")
            || status == QLatin1String("cancelled")) {
            polling.stop();
            flow_.fail(flow_.texts().paymentWasDeclined());
        }
    } catch (const std::exception& error) {
        // An error from an ended round must not count against the checks of a newer one.
        if (!round)
            co_return;
        qCWarning(lcPayment).noquote() << "[Payment] checkPaymentStatus error: " + QString::fromUtf8(error.what());
        polling.noteCheck(false);
    }
}

QCoro::Task<PaymentOrder::Check> PaymentStatusCheck::paidSinceLastCheck()
{
    using Check = PaymentOrder::Check;
    // This ticket is the sheet's, not the round's: the answer still counts when a new round has
    // begun, as long as the sheet's ticket holds.
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    if (flow_.isCompleted() || !order_.id())
        co_return Check::unpaid;
    if (payment_.paidAtSubmission())
        co_return Check::paid;
    const QString order = *order_.id();
    if (!payment_.id()) {
        // No payment went out: nothing can have paid the order.
        if (!payment_.wasSent())
            co_return Check::unpaid;
        // A payment was sent but its id is not known, so only the order's own status can tell
        // whether it was paid.
        auto asking = order_.askStatus(order);
        co_return co_await std::move(asking);
    }
    if (!flow_.token())
        co_return Check::unknown;
    const std::int64_t payment = *payment_.id();
    // Set as soon as the payment's status has arrived, before the order is confirmed. With a paid
    // status and a confirmOrder that throws, it is true after the catch and the result is unknown,
    // so a paid order is not reported as unpaid.
    bool answered = false;
    try {
        auto preparing = PaymentFlow::prepareClient();
        co_await std::move(preparing);
        if (!shown)
            co_return Check::unknown;
        qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus before cancelling: paymentId="
                + QString::number(payment);
        auto asking = PaymentApi(ApiClient::instance()).confirmPayment(payment);
        const ApiResponse<Json> response = co_await std::move(asking);
        if (!shown)
            co_return Check::unknown;
        if (response.code == 0 && response.data) {
            answered = true;
            const QString status = paymentMemberText(*response.data, "status");
            qCInfo(lcPayment).noquote() << "[Payment] checkPaymentStatus response: status=" + status;
            // Unpaid covers a payment still under way as well as a failed one.
            if (!isPaidStatus(status))
                co_return Check::unpaid;
            qCInfo(lcPayment).noquote() << "[Payment] confirmOrder: orderId=" + order;
            auto confirming = OrderApi(ApiClient::instance()).confirmOrder(order.toStdString());
            co_await std::move(confirming);
            if (!shown)
                co_return Check::unknown;
            co_return Check::paid;
        }
    } catch (const std::exception& error) {
        if (!shown)
            co_return Check::unknown;
        qCWarning(lcPayment).noquote() << "[Payment] checkPaymentStatus error: " + QString::fromUtf8(error.what());
    }
    if (answered || !shown)
        co_return Check::unknown;
    // The payment's own check got no answer: the order's status still may.
    auto asking = order_.askStatus(order);
    co_return co_await std::move(asking);
}

} // namespace quorval
