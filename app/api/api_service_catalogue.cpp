// ApiService's orders and public catalogue: the user's orders with their
// cached fallback, cancelling one, the products for sale and the servers.

#include "api/api_logging.h"
#include "api/api_service.h"
#include "api/records/service_result.h"
#include "api/requests/order_api.h"
#include "api/requests/product_api.h"
#include "api/requests/server_api.h"

namespace quorval {

namespace {

using Json = nlohmann::ordered_json;

// The "data" of an orders answer; fromCache marks the known list served in
// place of a fresh one.
Json ordersData(const std::vector<Json>& orders, bool fromCache = false)
{
    // The list is not cut to the limit: with 60 orders, "orders" holds all 60, "total" is 60 and
    // "limit" still reads 50.
    Json data = Json::object();
    Json list = Json::array();
    for (const Json& order : orders)
        list.push_back(order);
    data["orders"] = std::move(list);
    data["total"] = orders.size();
    data["offset"] = 0;
    data["limit"] = 50;
    // The key is present only on a fallback, so its absence means the list was not served in place
    // of a failed fetch.
    if (fromCache)
        data["fromCache"] = true;
    return data;
}

// "success" only with the data asked for: a code 0 without it reads "error".
Json catalogueResult(std::int64_t code, bool served, std::string message, Json data)
{
    Json map = Json::object();
    map["code"] = code;
    map["status"] = served ? "success" : "error";
    map["message"] = std::move(message);
    map["data"] = std::move(data);
    return map;
}

// The list goes under "servers", not under "data" as in the other answers. getServers passes null
// for it on failure and an array, possibly empty, on success.
Json serversResult(std::int64_t code, std::string message, Json servers)
{
    Json map = Json::object();
    map["status"] = code == 0 ? "success" : "error";
    map["code"] = code;
    map["message"] = std::move(message);
    map["servers"] = std::move(servers);
    return map;
}

} // namespace

QCoro::Task<Json> ApiService::getOrders()
{
    // Taken before the first co_await, so a session that ends while the credentials load or the
    // request runs is noticed by the checks below.
    const AnswerRound::Ticket session = sessionTicket();
    co_await loadCredentials();
    syncClientToken();
    if (!token_)
        co_return makeServiceResult(401, "Authentication required", ordersData(orders_));
    std::string failure;
    try {
        const ApiResponse<std::vector<Order>> answer = co_await OrderApi().getOrders();
        // Must come before orders_ is read or written: an answer to an ended session would
        // otherwise put one user's orders into the next session's list.
        if (!session)
            co_return sessionEndedResult();
        // With no known list a rate-limited answer falls through to the general failure below.
        if (answer.isRateLimited() && !orders_.empty())
            co_return makeServiceResult(429, "Rate limit exceeded. Using cached data.", ordersData(orders_, true));
        if (answer.code == 0 && answer.data) {
            // Built aside and moved in at the end: if a conversion throws, orders_ still holds the
            // previous list, which the fallback at the end can serve.
            std::vector<Json> written;
            written.reserve(answer.data->size());
            for (const Order& order : *answer.data)
                written.push_back(order.toJson());
            orders_ = std::move(written);
            Q_EMIT ordersChanged(orders_);
            co_return makeServiceResult(0, "Orders retrieved successfully", ordersData(orders_));
        }
        // Also reached by a code 0 that came without data; orders_ is left as it was.
        const std::string message = messageOr(answer.message, "Failed to fetch orders");
        // The failing code is kept beside the cached list, so a caller may find both an error code
        // and orders in one answer.
        if (!orders_.empty())
            co_return makeServiceResult(answer.code, message, ordersData(orders_, true));
        co_return makeServiceResult(answer.code, message);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    // The handlers only note the text, so both kinds of exception share this session check and the
    // fallback after it.
    if (!session)
        co_return sessionEndedResult();
    // Unlike a refusal by the backend, a thrown failure with a known list is answered with code 0;
    // fromCache and the message are what tell it from a fresh list.
    if (!orders_.empty())
        co_return makeServiceResult(0, "Orders retrieved from cache", ordersData(orders_, true));
    // Keeps the shape of a normal answer, with an empty list and a total of 0.
    co_return makeServiceResult(500, "Failed to fetch orders: " + failure, ordersData({}));
}

// The id is taken by value because it is compared with the known orders after the coroutine has
// been suspended.
QCoro::Task<Json> ApiService::cancelOrder(std::string orderId)
{
    const AnswerRound::Ticket session = sessionTicket();
    co_await loadCredentials();
    syncClientToken();
    if (!token_)
        co_return makeServiceResult(401, "Authentication required");
    try {
        const ApiResponse<std::monostate> answer = co_await OrderApi().cancelOrder(orderId);
        if (!session)
            co_return sessionEndedResult();
        if (answer.code != 0)
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to cancel order"));
        // The known list is corrected in place instead of being fetched again. Only the first
        // order whose id is a string equal to orderId changes; if none matches, the cancel still
        // succeeds and no signal is sent.
        for (Json& order : orders_) {
            const Json* id = read::field(order, "id");
            if (id && id->is_string() && id->get<std::string>() == orderId) {
                order["status"] = "cancelled";
                Q_EMIT ordersChanged(orders_);
                break;
            }
        }
        co_return makeServiceResult(0, "Order cancelled successfully");
    } catch (...) {
        // Logged below without its text.
    }
    // Reached only after an exception, as every path through the try block returns.
    qCDebug(lcApiService).noquote() << "[ApiService] Cancel order request failed";
    co_return makeServiceResult(500, "Failed to cancel order");
}

// A missing token does not stop the request, and no member is written with the products, so there
// is no session ticket to check.
QCoro::Task<Json> ApiService::getProducts()
{
    co_await loadCredentials();
    syncClientToken();
    std::string failure;
    try {
        const ApiResponse<ProductsPage> answer = co_await ProductApi().getProducts();
        if (answer.code == 0 && answer.data) {
            Json products = Json::array();
            for (const Product& product : answer.data->products)
                products.push_back(product.toJson());
            co_return catalogueResult(0, true, "Shop products retrieved", std::move(products));
        }
        // A code 0 without data ends here too, giving code 0 with status "error". Data is an empty
        // array rather than null, so callers can loop over it either way.
        co_return catalogueResult(
            answer.code, false, messageOr(answer.message, "Failed to get shop products"), Json::array());
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    co_return catalogueResult(500, false, "Failed to get shop products: " + failure, Json::array());
}

QCoro::Task<Json> ApiService::getServers()
{
    co_await loadCredentials();
    syncClientToken();
    std::string failure;
    try {
        const ApiResponse<std::vector<Server>> answer = co_await ServerApi().getServers();
        // Only the code decides here: code 0 without data counts as success with an empty array,
        // where getProducts would report an error.
        if (answer.code != 0)
            co_return serversResult(answer.code, messageOr(answer.message, "Failed to get servers"), nullptr);
        Json servers = Json::array();
        if (answer.data)
            for (const Server& server : *answer.data)
                servers.push_back(server.toJson());
        co_return serversResult(0, "Servers retrieved successfully", std::move(servers));
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    co_return serversResult(500, "Failed to get servers: " + failure, nullptr);
}

} // namespace quorval
