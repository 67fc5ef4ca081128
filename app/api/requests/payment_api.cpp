/*
 * Creates a payment for an order and confirms a payment by its number, returning both answers as
 * JSON maps.
 */
#include "api/requests/payment_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Json>> PaymentApi::createPayment(std::string method, std::string orderId,
    std::optional<std::string> promoCode, std::optional<std::string> cardToken) const
{
    Json body = Json::object();
    // This key alone makes up the body's part of the target, so a second call for the same order
    // joins the running one and gets its outcome, even with another method, card token or promo
    // code.
    body["id"] = std::move(orderId);
    body["method"] = std::move(method);
    if (cardToken)
        body["token"] = std::move(*cardToken);
    if (promoCode && !promoCode->empty())
        body["promo_code"] = std::move(*promoCode);
    return sendOperation<Json>(client_, Operation::paymentCreatePayment, &convert::map, std::move(body));
}

QCoro::Task<ApiResponse<Json>> PaymentApi::confirmPayment(std::int64_t paymentId) const
{
    return sendOperation<Json>(
        client_, Operation::paymentConfirmPayment, &convert::map, std::nullopt, {std::to_string(paymentId)});
}

} // namespace quorval
