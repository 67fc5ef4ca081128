/*
 * Makes the sheet's order, asks the backend whether it was paid and cancels it while it is
 * pending. start() wraps create(), which stores the id, methods and key and moves the flow to
 * selectMethod, or ends in flow_.fail(). cancelIfPending() turns the exceptions of cancelPending()
 * into an outcome and falls back on askStatus() when the cancellation fails. After a wait the
 * coroutines check a ticket of the sheet or a QPointer before they touch members again.
 */
#include "shop/payment/payment_order.h"

#include "api/api_client.h"
#include "api/api_service.h"
#include "api/client_failure.h"
#include "api/requests/order_api.h"
#include "shop/payment/payment_answers.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_logging.h"

#include <QPointer>

#include <stdexcept>

namespace quorval {

namespace {

// The backend refused the session while cancelling: the user signs in
// again before the order can go.
struct SessionRefused : std::runtime_error {
    SessionRefused()
        : std::runtime_error("Session refused by the backend")
    {
    }
};

// The key decoded from base64; only letters, digits and "_" may enter the
// Authorization header, so anything else is refused as unreadable.
QString decodePublishableKey(const std::string& encoded)
{
    // The strict option reports an error at a bad character, where the default would skip it and
    // yield a different key.
    const auto decoded
        = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw std::runtime_error("FormatException: the publishable key is not base64");
    for (const char c : decoded.decoded) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed)
            throw std::runtime_error("FormatException: the publishable key holds characters a key cannot have");
    }
    const QString key = QString::fromLatin1(decoded.decoded);
    // A key sent without the prefix gets it here: "abc" becomes "pk_abc", while "pk_abc" stays as
    // it is.
    return key.startsWith(PaymentOrder::publishableKeyPrefix) ? key : PaymentOrder::publishableKeyPrefix + key;
}

} // namespace

PaymentOrder::PaymentOrder(PaymentFlow& flow, const PaymentInputs& inputs, PaymentMethodChoice& choice)
    : flow_(flow)
    , inputs_(inputs)
    , choice_(choice)
{
}

void PaymentOrder::forget(const std::optional<QString>& cancelled)
{
    // An empty `cancelled` matches only an empty id_, where the reset changes nothing, so a
    // current order is forgotten only by its own id.
    if (id_ == cancelled)
        id_.reset();
}

QCoro::Task<> PaymentOrder::start()
{
    const QPointer<PaymentOrder> self(this);
    creating_ = true;
    auto creating = create();
    co_await std::move(creating);
    // Past dispose too: a leave may be waiting for this end.
    if (!self)
        co_return;
    // The mark falls before the signal, so a slot that reads isCreating() already sees the
    // creation as over.
    creating_ = false;
    Q_EMIT creationEnded();
}

QCoro::Task<> PaymentOrder::create()
{
    // Only the sheet's life: a leave during the creation waits for the
    // order it makes, to cancel that one.
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    // One order at a time: a second would overwrite id_, and the first could no longer be
    // cancelled through it.
    if (id_) {
        flow_.fail(flow_.texts().pendingOrderMustBeCancelled());
        co_return;
    }
    flow_.clearCompleted();
    flow_.setState(PaymentState::processing);
    if (!flow_.api()) {
        flow_.fail(flow_.texts().unableToConnectToServer());
        co_return;
    }
    if (!flow_.token()) {
        flow_.fail(flow_.texts().pleaseLoginFirstToPurchase());
        co_return;
    }
    // Separates a request that never got its answer from an exception thrown after it, such as one
    // from decodePublishableKey(). Only the first may be told as an unknown outcome.
    bool answered = false;
    try {
        auto preparing = PaymentFlow::prepareClient();
        co_await std::move(preparing);
        if (!shown)
            co_return;
        const QString productId = paymentMemberText(inputs_.product, "id");
        qCInfo(lcPayment).noquote() << "[Payment] createOrder: productId=" + productId
                + ", quantity=" + QString::number(inputs_.quantity);
        auto sending = flow_.untilAnswered(
            OrderApi(ApiClient::instance()).createOrder(productId.toStdString(), inputs_.quantity));
        const ApiResponse<Order> response = co_await std::move(sending);
        answered = true;
        if (!shown)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] createOrder response: success="
                + QLatin1String(response.code == 0 ? "true" : "false")
                + ", orderId=" + (response.data ? QString::fromStdString(response.data->id) : QStringLiteral("null"));
        if (flow_.dropsEndedSession(response.code))
            co_return;
        if (response.code != 0 || !response.data) {
            // Told not known at the limit, an end without an answer is no news.
            const bool noAnswer = isClientMadeCode(response.code) || isClientMadeFailureText(response.message);
            flow_.fail(flow_.outcomeUnknown() && noAnswer
                    ? flow_.texts().requestOutcomeUnknown()
                    : mapPaymentError(flow_.texts(), response.code, QString::fromStdString(response.message)));
            co_return;
        }
        // An order without an id cannot be paid, asked about or cancelled.
        if (response.data->id.empty()) {
            flow_.fail(flow_.texts().couldNotCompletePayment());
            co_return;
        }
        // The id is kept before the key is decoded: if decoding throws, the order already exists
        // at the backend, and id() still names it for a cancellation.
        id_ = QString::fromStdString(response.data->id);
        QStringList methods;
        for (const std::string& method : response.data->paymentMethods)
            methods.append(QString::fromStdString(method));
        choice_.setPaymentMethods(std::move(methods));
        if (response.data->pk)
            publishableKey_ = decodePublishableKey(*response.data->pk);
        // Comes last, when the methods and key are in place. PaymentRetry::restartOrder() also
        // takes this state as the sign that the creation succeeded.
        flow_.setState(PaymentState::selectMethod);
    } catch (const std::exception& error) {
        if (!shown)
            co_return;
        qCWarning(lcPayment).noquote() << "[Payment] createOrder error: " + QString::fromUtf8(error.what());
        flow_.fail(flow_.outcomeUnknown() && !answered
                ? flow_.texts().requestOutcomeUnknown()
                : mapPaymentException(flow_.texts(), QString::fromUtf8(error.what())));
    }
}

// A question that fails ends as unknown and not as unpaid, a missing token and an exception
// included. PaymentRetry relies on the difference: it cancels an unpaid order and leaves an
// unknown one alone.
QCoro::Task<PaymentOrder::Check> PaymentOrder::askStatus(QString orderId)
{
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    if (!flow_.token())
        co_return Check::unknown;
    try {
        auto preparing = PaymentFlow::prepareClient();
        co_await std::move(preparing);
        if (!shown)
            co_return Check::unknown;
        qCInfo(lcPayment).noquote() << "[Payment] getOrders: orderId=" + orderId;
        // Only our own entry is read: another the record cannot read must
        // not fail the question.
        auto asking = OrderApi(ApiClient::instance()).findOrder(orderId.toStdString());
        const ApiResponse<std::optional<Order>> response = co_await std::move(asking);
        if (!shown || response.code != 0 || !response.data)
            co_return Check::unknown;
        // Two levels of optional: the outer one empty meant no usable data, the inner one empty
        // means the backend answered without listing the order, which counts as unpaid.
        const std::optional<Order>& listed = *response.data;
        if (!listed)
            co_return Check::unpaid;
        qCInfo(lcPayment).noquote() << "[Payment] getOrders response: status=" + QString::fromStdString(listed->status);
        co_return isPaidStatus(QString::fromStdString(listed->status)) ? Check::paid : Check::unpaid;
    } catch (const std::exception& error) {
        if (shown)
            qCWarning(lcPayment).noquote() << "[Payment] getOrders error: " + QString::fromUtf8(error.what());
    }
    co_return Check::unknown;
}

// Returns true once the backend has cancelled, throws when it refuses, and returns false only when
// this object went during the preparation. After the second wait no member is touched, so the
// object may be gone by then.
QCoro::Task<bool> PaymentOrder::cancelPending(QString orderId)
{
    const QPointer<PaymentOrder> self(this);
    if (!flow_.token())
        throw std::runtime_error("Session expired");
    auto preparing = PaymentFlow::prepareClient();
    co_await std::move(preparing);
    if (!self)
        co_return false;
    auto cancelling = OrderApi(ApiClient::instance()).cancelOrder(orderId.toStdString());
    const ApiResponse<std::monostate> response = co_await std::move(cancelling);
    if (response.code == 0)
        co_return true;
    if (response.code == response_code::unauthorized) {
        ApiService::instance().reportSessionRefused(ApiService::instance().sessionTicket());
        // A type of its own lets cancelIfPending() tell a refused session from other rejections:
        // it gets another message and no status question.
        throw SessionRefused();
    }
    throw std::runtime_error(response.message.empty() ? "Server rejected order cancellation" : response.message);
}

QCoro::Task<PaymentOrder::CancelOutcome> PaymentOrder::cancelIfPending(
    std::optional<QString> orderId, std::function<void(const QString&)> onError)
{
    const QPointer<PaymentOrder> self(this);
    // Without an order nothing is left to cancel, so PaymentRetry, which passes none for a
    // completed flow, goes on to a new order.
    if (!orderId || orderId->isEmpty())
        co_return CancelOutcome::cancelled;
    // Both results leave the try block as flags, because C++ allows no co_await inside a catch
    // handler and the status question below has to wait for its answer.
    bool cancelled = false;
    bool refused = false;
    try {
        auto cancelling = cancelPending(*orderId);
        cancelled = co_await std::move(cancelling);
    } catch (const SessionRefused& error) {
        refused = true;
        qCWarning(lcPayment).noquote() << "[Payment] cancelOrder error: " + QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        qCWarning(lcPayment).noquote() << "[Payment] cancelOrder error: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return CancelOutcome::failed;
    if (cancelled)
        co_return CancelOutcome::cancelled;
    if (!refused && !flow_.sheet().isClosed()) {
        // A backend that settled the payment first refuses to cancel it.
        auto asking = askStatus(*orderId);
        const Check check = co_await std::move(asking);
        if (!self)
            co_return CancelOutcome::failed;
        if (check == Check::paid)
            co_return CancelOutcome::paid;
    }
    // Called before the outcome is returned, so PaymentRetry::run() finds the message in its local
    // variable when its wait ends. An unknown status is reported like an unpaid one.
    if (onError)
        onError(refused ? flow_.texts().sessionExpiredMessage() : flow_.texts().couldNotCancelPendingOrder());
    co_return CancelOutcome::failed;
}

} // namespace quorval
