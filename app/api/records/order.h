#pragma once

// An order of a product.

#include "core/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorval {

struct Order {
    std::string id;
    std::string productId;
    // Quantity of the product.
    std::int64_t amount = 1;
    std::string status = "pending";
    std::vector<std::string> paymentMethods;
    // The card processor's publishable key for paying this order.
    std::optional<std::string> pk;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Order fromJson(const Json& map);
    Json toJson() const;
    // For logs: no key, no dates.
    std::string toString() const;
    bool operator==(const Order&) const = default;
};

// The order `orderId` of the data of GET /order (its "orders" list, or a
// bare list), read alone: another entry the record cannot read does not
// hide it. None when the list does not hold it; a failure only when its own
// entry does not read.
std::optional<Order> findOrderIn(const Json& data, std::string_view orderId);
// The orders of the data of GET /order (its "orders" list, or a bare
// list); none when it holds no list. An order without an id is no row to
// show or pay and is left out; a list of only such fails, so that the
// orders read before stay.
std::vector<Order> ordersIn(const Json& data);

} // namespace quorval
