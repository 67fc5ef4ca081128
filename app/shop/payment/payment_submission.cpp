/*
 * Sends the payment request for the sheet's order and turns its answer into the flow's next state:
 * completed, an address to open or show, polling, or a failure. A card payment enters through
 * submitCard(), which gets a token and passes it to submit(); without a token submit() stops at
 * the card form, unless the discount is 100 percent. Tickets taken before a wait tell afterwards
 * whether the flow still wants the answer. When the request went out but its answer was lost,
 * settleLost() asks for the order's status before anything is told.
 */
#include "shop/payment/payment_submission.h"

#include "api/api_client.h"
#include "api/client_failure.h"
#include "api/records/payment.h"
#include "api/requests/payment_api.h"
#include "shop/payment/card_token_client.h"
#include "shop/payment/payment_answers.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_logging.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace quorval {

using Json = nlohmann::ordered_json;

PaymentSubmission::PaymentSubmission(
    PaymentFlow& flow, PaymentOrder& order, PaymentMethodChoice& choice, PaymentCardForm& card)
    : flow_(flow)
    , order_(order)
    , choice_(choice)
    , card_(card)
{
}

void PaymentSubmission::reset()
{
    // running_ is left out on purpose of the reset: submit() clears it itself once the request
    // under way has ended.
    id_.reset();
    sent_ = false;
    paidAtSubmission_ = false;
    url_.reset();
}

QCoro::Task<> PaymentSubmission::submit(std::optional<QString> cardToken)
{
    // Without a method or an order id the call ends quietly, leaving the flow's state as it was.
    if (!choice_.hasSelectedMethod() || !order_.id())
        co_return;
    // The submission settles the code: a late check's answer would promise
    // a discount and a cash back this payment does not carry.
    choice_.endPromoCheck();
    // Only a full discount lets a card payment go without a token: at 99 the card form still
    // opens, at 100 the request is sent at once.
    const bool fullDiscount = choice_.promoDiscount() == 100;
    if (*choice_.chosen() == PaymentMethodChoice::cardMethod && !cardToken && !fullDiscount) {
        flow_.setState(PaymentState::cardInput);
        co_return;
    }
    flow_.setState(PaymentState::processing);
    if (!flow_.api() || !flow_.token()) {
        flow_.fail(flow_.texts().sessionExpired());
        co_return;
    }
    // The submission can be destroyed while the request is awaited, so this pointer is tested
    // before the first member is touched afterwards.
    const QPointer<PaymentSubmission> self(this);
    const AnswerRound::Ticket shown = flow_.sheet().ticket();
    const AnswerRound::Ticket round = flow_.round().ticket();
    // Order and method are copied before the first wait, so the request and settleLost() use the
    // values this attempt began with, even if the choice changes meanwhile.
    const QString order = *order_.id();
    const QString method = *choice_.chosen();
    // Once the request has gone out, an answer lost or unreadable is
    // settled by asking the order, never told as failed.
    bool sent = false;
    bool lost = false;
    try {
        auto preparing = PaymentFlow::prepareClient();
        co_await std::move(preparing);
        if (!round)
            co_return;
        qCInfo(lcPayment).noquote() << "[Payment] createPayment: orderId=" + order + ", method=" + method
                + ", hasToken=" + QLatin1String(cardToken ? "true" : "false")
                + ", hasPromo=" + QLatin1String(choice_.appliedPromoCode() ? "true" : "false");
        std::optional<std::string> promo;
        if (const std::optional<QString>& applied = choice_.appliedPromoCode())
            promo = applied->toStdString();
        std::optional<std::string> sentToken;
        if (cardToken)
            sentToken = cardToken->toStdString();
        auto sending
            = flow_.untilAnswered(PaymentApi(ApiClient::instance())
                                      .createPayment(method.toStdString(), order.toStdString(), promo, sentToken));
        // The local flag tells the catch below whether this attempt went out; the member keeps the
        // fact for wasSent() until reset(). An exception thrown before this point is an ordinary
        // failure, one thrown after it means a lost answer.
        sent = true;
        sent_ = true;
        running_ = true;
        std::optional<ApiResponse<Json>> answered;
        // The exception is held back so that success and failure alike clear running_ and emit
        // requestEnded(); a leave waiting for that signal would otherwise stay waiting.
        std::exception_ptr failure;
        try {
            answered = co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        running_ = false;
        Q_EMIT requestEnded();
        // Once the round is over the flow's state must not change any more. Only the id and the
        // paid flag are noted, and only while the sheet's own ticket still holds.
        if (!round) {
            // A leave waits for this answer: the payment it names is the
            // one the leave asks about before it cancels the order.
            if (shown && answered && answered->code == 0 && answered->data && answered->data->is_object()) {
                const auto id = answered->data->find("id");
                if (id != answered->data->end() && id->is_number_integer())
                    id_ = id->get<std::int64_t>();
                paidAtSubmission_ = isPaidStatus(paymentMemberText(*answered->data, "status"));
            }
            co_return;
        }
        if (failure)
            std::rethrow_exception(failure);
        // A value is certain to be there: the wait either filled it or left an exception, which
        // has just been rethrown.
        const ApiResponse<Json>& response = *answered;
        if (flow_.dropsEndedSession(response.code))
            co_return;
        const Json data = response.data.value_or(Json());
        qCInfo(lcPayment).noquote() << "[Payment] createPayment response: success="
                + QLatin1String(response.code == 0 ? "true" : "false") + ", paymentId=" + paymentMemberText(data, "id")
                + ", status=" + paymentMemberText(data, "status");
        // An answer with code 0 but no data also counts as unsuccessful. Failures made on the
        // client's side say nothing about what the server did, so they are marked lost; the others
        // are told to the user here.
        if (response.code != 0 || !response.data) {
            const QString message = QString::fromStdString(response.message);
            if (isMethodValidationError(message))
                flow_.showMethodUnavailable();
            else if (isClientMadeCode(response.code) || isClientMadeFailureText(response.message))
                lost = true;
            else
                flow_.fail(mapPaymentError(flow_.texts(), response.code, message));
            if (!lost)
                co_return;
        } else {
            // An answer that does not read is one lost: the order is asked.
            const PaymentAnswer payment = PaymentAnswer::fromJson(data);
            // The id and address are stored before the state moves on, because showUrl() reads the
            // address back through url() and startPolling() logs the id.
            id_ = payment.id;
            const QString status = QString::fromStdString(payment.status);
            const QString url = QString::fromStdString(payment.redirectUrl);
            url_ = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
            // An answer without a discount keeps the one already held. A given one is clamped
            // before it is narrowed to int: 130 becomes 100, -5 becomes 0.
            if (payment.promoDiscount)
                choice_.setPromoDiscount(int(std::clamp<std::int64_t>(*payment.promoDiscount, 0, 100)));
            // Paid is tested first, so a paid answer completes even when it also carries an
            // address.
            if (isPaidStatus(status))
                flow_.complete();
            else if (!url.isEmpty())
                showUrl();
            else
                startPolling();
            co_return;
        }
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        const QString message = QString::fromUtf8(error.what());
        qCWarning(lcPayment).noquote() << "[Payment] createPayment error: " + message;
        // A refused method is recognised by its message before the sent flag is looked at, so it
        // leads back to the method choice rather than to a status request.
        if (isMethodValidationError(message))
            flow_.showMethodUnavailable();
        else if (sent)
            lost = true;
        else
            flow_.fail(mapPaymentException(flow_.texts(), message));
    }
    // The status request waits out here because C++ does not allow co_await inside a catch
    // handler; the handler only sets the flag.
    if (!lost || !round)
        co_return;
    auto settling = settleLost(order, round);
    co_await std::move(settling);
}

QCoro::Task<> PaymentSubmission::settleLost(QString orderId, AnswerRound::Ticket round)
{
    qCWarning(lcPayment).noquote() << "[Payment] createPayment answer lost: asking the status of order " + orderId;
    auto asking = order_.askStatus(orderId);
    const PaymentOrder::Check check = co_await std::move(asking);
    if (!round)
        co_return;
    // Only a clear answer decides: paid completes, unpaid fails. Any other result leaves the
    // payment open, and outcomeUnknown() then selects which of two texts says so.
    if (check == PaymentOrder::Check::paid)
        flow_.complete();
    else if (check == PaymentOrder::Check::unpaid)
        flow_.fail(flow_.texts().couldNotCompletePayment());
    else if (flow_.outcomeUnknown())
        flow_.fail(flow_.texts().requestOutcomeUnknown());
    else
        flow_.fail(flow_.texts().paymentVerificationTimedOut());
}

QCoro::Task<> PaymentSubmission::submitCard()
{
    // Cancel stays enabled while the processor answers: a token that comes
    // after it must not pay for the order being cancelled.
    const AnswerRound::Ticket round = flow_.round().ticket();
    flow_.setState(PaymentState::processing);
    auto creating = createCardToken();
    const std::optional<QString> cardToken = co_await std::move(creating);
    // The round may have ended during the wait, and without a token submit() would merely show the
    // card form again.
    if (!round || !cardToken)
        co_return;
    auto paying = submit(cardToken);
    co_await std::move(paying);
}

QCoro::Task<std::optional<QString>> PaymentSubmission::createCardToken()
{
    // An origin given in the dependencies takes the place of the configured one. The token request
    // gets the round's ticket, and its error messages reach the flow through the callback.
    const PaymentDependencies& deps = flow_.deps();
    const PaymentCardForm::Processor processor {
        deps.processorOrigin.value_or(CardTokenClient::configuredOrigin()), deps.clock, deps.tokenLimit};
    return card_.createCardToken(order_.publishableKey(), processor, flow_.round().ticket(),
        [this](const QString& message) { flow_.fail(message); });
}

void PaymentSubmission::showUrl()
{
    // An address that strict parsing rejects yields an empty scheme and so takes the QR code
    // branch, as does a scheme other than http or https. An https address is opened only on a
    // phone; elsewhere it is shown as a code too.
    const QUrl url(this->url(), QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const PaymentDependencies& deps = flow_.deps();
    if (web && deps.phonePlatform) {
        flow_.setState(PaymentState::redirecting);
        if (deps.openUrl) {
            // The function and address are passed as parameters, not captured: parameters are kept
            // in the coroutine's frame, while the lambda and its captures are gone at the end of
            // this statement.
            auto launching = [](std::function<QCoro::Task<bool>(QUrl)> open, QUrl address) -> QCoro::Task<> {
                try {
                    auto opening = open(std::move(address));
                    co_await std::move(opening);
                } catch (const std::exception& error) {
                    qCWarning(lcPayment).noquote() << "Failed to launch URL: " + QString::fromUtf8(error.what());
                }
            }(deps.openUrl, url);
            // The launch is not awaited, so polling begins at once, and a launch that throws is
            // only logged.
            Q_UNUSED(launching);
        }
    } else {
        flow_.setState(PaymentState::qrCode);
    }
    startPolling();
}

void PaymentSubmission::startPolling()
{
    qCInfo(lcPayment).noquote() << "[Payment] startPolling: paymentId="
            + (id_ ? QString::number(*id_) : QStringLiteral("null")) + ", interval=15s";
    flow_.polling().start();
    // Coming from processing the state becomes polling; qrCode and redirecting are kept.
    const PaymentState now = flow_.state();
    // The address stays on show while its payment is polled.
    flow_.setState(now == PaymentState::qrCode || now == PaymentState::redirecting ? now : PaymentState::polling);
}

} // namespace quorval
