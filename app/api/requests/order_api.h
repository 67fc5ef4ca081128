#pragma once

#include "api/api_client.h"
#include "api/records/order.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorval {

// The signed-in user's orders. The purchase flow builds one over the shared
// ApiClient itself.
class OrderApi {
public:
    explicit OrderApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /order: the "orders" list, or a bare list.
    QCoro::Task<ApiResponse<std::vector<Order>>> getOrders() const;
    // GET /order asked about one order: only its entry is read (none when
    // the list does not hold it), so another entry the record cannot read
    // does not hide its status.
    QCoro::Task<ApiResponse<std::optional<Order>>> findOrder(std::string orderId) const;
    // DELETE /order/{id}; the answer carries no data.
    QCoro::Task<ApiResponse<std::monostate>> cancelOrder(std::string orderId) const;
    // POST /order {"product_id", "amount": the quantity}
    QCoro::Task<ApiResponse<Order>> createOrder(std::string productId, std::int64_t quantity) const;
    // PUT /confirm/order/{id}
    QCoro::Task<ApiResponse<Order>> confirmOrder(std::string orderId) const;

private:
    ApiClient& client_;
};

} // namespace quorval
