#pragma once

#include "api/api_client.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace quorval {

// Payments of orders. The purchase flow builds one over the shared
// ApiClient itself.
class PaymentApi {
public:
    explicit PaymentApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /payment {"id": the order id, "method", "token" only with a card
    // token, "promo_code" only when given and not empty}
    QCoro::Task<ApiResponse<Json>> createPayment(std::string method, std::string orderId,
        std::optional<std::string> promoCode = std::nullopt, std::optional<std::string> cardToken = std::nullopt) const;
    // PUT /confirm/payment/{id}, the id in decimal.
    QCoro::Task<ApiResponse<Json>> confirmPayment(std::int64_t paymentId) const;

private:
    ApiClient& client_;
};

} // namespace quorval
