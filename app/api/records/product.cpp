/*
 * Converts a shop product to and from its JSON map, and reads product lists in the shapes the
 * backend may send. A page is built in two steps: the product maps are collected first, then each
 * is converted, with no catch between, so a product that fails to read fails the page.
 */
#include "api/records/product.h"

namespace quorval {

Product Product::fromJson(const Json& map)
{
    read::object(map, "a product");
    return Product {
        .id = read::text(map, "id"),
        .name = read::string(map, "name"),
        .price = read::integer(map, "price"),
        .originalPrice = read::optNumberAsInt(map, "original_price"),
        .appleSku = read::optText(map, "apple_sku"),
        .period = read::real(map, "period"),
        .status = read::string(map, "status", "active"),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .updatedAt = read::utcDateFromText(map, "updated_at"),
        .otherKeys = read::unlisted(map,
            {"id", "name", "price", "original_price", "apple_sku", "period", "status", "created_at", "updated_at"}),
    };
}

Json Product::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = name;
    map["price"] = price;
    // The two optional values are written differently: a missing original price becomes null,
    // while a missing or empty "apple_sku" leaves its key out.
    map["original_price"] = originalPrice ? Json(*originalPrice) : Json(nullptr);
    if (appleSku && !appleSku->empty())
        map["apple_sku"] = *appleSku;
    map["period"] = period;
    map["status"] = status;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

ProductsPage ProductsPage::fromJson(const Json& value)
{
    std::vector<Json> maps;
    if (value.is_array()) {
        for (const Json& element : value)
            maps.push_back(read::object(element, "a product"));
    } else if (value.is_object()) {
        // "data" is consulted just when "products" is absent; an empty "products" list therefore
        // gives an empty page even if "data" holds products.
        maps = read::field(value, "products") ? read::mapList(value, "products") : read::mapList(value, "data");
        // Only checked: the list's length is the count.
        read::optInteger(value, "total");
    }
    ProductsPage page;
    page.products.reserve(maps.size());
    // Order and duplicates of the source list are kept.
    for (const Json& map : maps)
        page.products.push_back(Product::fromJson(map));
    return page;
}

} // namespace quorval
