#pragma once

#include "api/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace quorval {

// Subscriptions paid by card. The purchase flow builds one over the shared
// ApiClient itself.
class SubscriptionApi {
public:
    explicit SubscriptionApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /subscribe {"plan_name"}
    QCoro::Task<ApiResponse<Json>> subscribe(std::string planName) const;
    // GET /subscribe/status/{id}
    QCoro::Task<ApiResponse<Json>> getStatus(std::string id) const;
    // POST /subscribe/confirm {"subscription_id", "payment_intent_id",
    // "method", "token" only with a card token}
    QCoro::Task<ApiResponse<Json>> confirm(std::string method, std::string paymentIntentId, std::string subscriptionId,
        std::optional<std::string> cardToken = std::nullopt) const;

private:
    ApiClient& client_;
};

} // namespace quorval
