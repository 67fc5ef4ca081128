/*
 * Turns each call's arguments into a JSON body or a path value and hands them to sendOperation,
 * whose converter passes the answer's map on without reading its fields.
 */
#include "api/requests/subscription_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Json>> SubscriptionApi::subscribe(std::string planName) const
{
    Json body = Json::object();
    body["plan_name"] = std::move(planName);
    return sendOperation<Json>(client_, Operation::subscriptionSubscribe, &convert::map, std::move(body));
}

QCoro::Task<ApiResponse<Json>> SubscriptionApi::getStatus(std::string id) const
{
    // std::nullopt fills the body's place, so that the id can follow as the path value.
    return sendOperation<Json>(client_, Operation::subscriptionGetStatus, &convert::map, std::nullopt, {std::move(id)});
}

QCoro::Task<ApiResponse<Json>> SubscriptionApi::confirm(std::string method, std::string paymentIntentId,
    std::string subscriptionId, std::optional<std::string> cardToken) const
{
    Json body = Json::object();
    body["subscription_id"] = std::move(subscriptionId);
    body["payment_intent_id"] = std::move(paymentIntentId);
    body["method"] = std::move(method);
    // Without a card token the key is left out altogether, not sent as null.
    if (cardToken)
        body["token"] = std::move(*cardToken);
    return sendOperation<Json>(client_, Operation::subscriptionConfirm, &convert::map, std::move(body));
}

} // namespace quorval
