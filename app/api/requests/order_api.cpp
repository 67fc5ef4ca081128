/*
 * Reads, places, confirms and cancels orders. getOrders and findOrder send the same request and
 * differ in the converter that reads the answer.
 */
#include "api/requests/order_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<std::vector<Order>>> OrderApi::getOrders() const
{
    return sendOperation<std::vector<Order>>(client_, Operation::orderGetOrders, &ordersIn);
}

QCoro::Task<ApiResponse<std::optional<Order>>> OrderApi::findOrder(std::string orderId) const
{
    // The converter owns the id because it runs when the answer arrives, by which time findOrder
    // has already returned its task.
    auto pick = [orderId = std::move(orderId)](const Json& data) { return findOrderIn(data, orderId); };
    return sendOperation<std::optional<Order>>(client_, Operation::orderGetOrders, std::move(pick));
}

QCoro::Task<ApiResponse<std::monostate>> OrderApi::cancelOrder(std::string orderId) const
{
    // The target holds the path with the id, so a second cancellation of this order joins the one
    // under way.
    return sendWithoutData(client_, Operation::orderCancelOrder, {std::move(orderId)});
}

QCoro::Task<ApiResponse<Order>> OrderApi::createOrder(std::string productId, std::int64_t quantity) const
{
    Json body = Json::object();
    body["product_id"] = std::move(productId);
    // Product and quantity make up the target: a second call for 2 of the same product shares the
    // running request, but a call for 3 creates another order.
    body["amount"] = quantity;
    return sendOperation<Order>(client_, Operation::orderCreateOrder, &convert::record<Order>, std::move(body));
}

QCoro::Task<ApiResponse<Order>> OrderApi::confirmOrder(std::string orderId) const
{
    return sendOperation<Order>(
        client_, Operation::orderConfirmOrder, &convert::record<Order>, std::nullopt, {std::move(orderId)});
}

} // namespace quorval
