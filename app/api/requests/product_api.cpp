/*
 * Fetches the products page; the empty object makes the POST carry a body, unlike the default
 * std::nullopt.
 */
#include "api/requests/product_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<ProductsPage>> ProductApi::getProducts() const
{
    return sendOperation<ProductsPage>(client_, Operation::productGetProducts, &ProductsPage::fromJson, Json::object());
}

} // namespace quorval
