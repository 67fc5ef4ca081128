#pragma once

// A membership product of the shop, and the product list of
// POST /public/product. Prices are in cents.

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct Product {
    std::string id;
    std::string name;
    std::int64_t price = 0;
    // The price before a discount.
    std::optional<std::int64_t> originalPrice;
    // Store product code of the in-app purchase.
    std::optional<std::string> appleSku;
    // Length in days.
    double period = 0.0;
    std::string status = "active";
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Product fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Product&) const = default;
};

// Read only.
struct ProductsPage {
    std::vector<Product> products;

    // From a bare list of product maps, a map holding them under "products"
    // (else under "data"), or anything else (no products).
    static ProductsPage fromJson(const Json& value);
};

} // namespace quorval
