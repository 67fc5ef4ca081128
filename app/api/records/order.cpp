/*
 * Converts orders to and from JSON and takes them out of an answer in two ways. ordersIn converts
 * the whole list, so one entry that fails to read fails the call, while findOrderIn compares ids
 * first and converts just the entry that matches. Both find the list through orderList.
 */
#include "api/records/order.h"

#include "core/app_exception.h"

namespace quorval {

Order Order::fromJson(const Json& map)
{
    read::object(map, "an order");
    std::vector<std::string> methods;
    // Methods are kept in their text form; a value that is not a list gives no methods.
    if (const Json* value = read::field(map, "payment_methods"); value && value->is_array())
        for (const Json& method : *value)
            methods.push_back(jsonTextForm(method));
    return Order {
        .id = read::text(map, "id"),
        .productId = read::text(map, "product_id"),
        .amount = read::integer(map, "amount", 1),
        .status = read::text(map, "status", "pending"),
        .paymentMethods = std::move(methods),
        .pk = read::optText(map, "pk"),
        .createdAt = read::optUtcDateFromText(map, "created_at"),
        .updatedAt = read::optUtcDateFromText(map, "updated_at"),
        .otherKeys = read::unlisted(
            map, {"id", "product_id", "amount", "status", "payment_methods", "pk", "created_at", "updated_at"}),
    };
}

Json Order::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["product_id"] = productId;
    map["amount"] = amount;
    map["status"] = status;
    map["payment_methods"] = paymentMethods;
    write::optional(map, "pk", pk);
    write::optionalDate(map, "created_at", createdAt);
    write::optionalDate(map, "updated_at", updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

namespace {

// A map is searched for "orders"; any other value is taken as the list itself. The pointer refers
// into `data`, so it must not outlive it. Null means there is no list, which the callers keep
// apart from an empty one.
const Json* orderList(const Json& data)
{
    const Json* list = data.is_object() ? read::field(data, "orders") : &data;
    return list && list->is_array() ? list : nullptr;
}

} // namespace

std::vector<Order> ordersIn(const Json& data)
{
    std::vector<Order> orders;
    const Json* list = orderList(data);
    if (!list)
        return orders;
    for (const Json& entry : *list)
        if (Order order = Order::fromJson(read::object(entry, "an order")); !order.id.empty())
            orders.push_back(std::move(order));
    // An empty list gives no orders, but [{"amount": 2}] throws, since its one entry was dropped
    // for want of an id. One entry with an id is enough to avoid the failure.
    if (orders.empty() && !list->empty())
        throw RecordTypeError("no order of the list has an id");
    return orders;
}

std::optional<Order> findOrderIn(const Json& data, std::string_view orderId)
{
    const Json* list = orderList(data);
    if (!list)
        return std::nullopt;
    for (const Json& entry : *list) {
        // Ids are compared in text form, so a numeric 42 matches "42". The first match ends the
        // search, and later duplicates are not reached.
        const Json* id = read::field(entry, "id");
        if (id && jsonTextForm(*id) == orderId)
            return Order::fromJson(entry);
    }
    return std::nullopt;
}

std::string Order::toString() const
{
    return "Order(id: " + id + ", productId: " + productId + ", amount: " + std::to_string(amount)
        + ", status: " + status + ")";
}

} // namespace quorval
