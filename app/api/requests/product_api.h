#pragma once

#include "api/api_client.h"
#include "api/records/product.h"

#include <QCoro/QCoroTask>

namespace quorval {

// The shop's products.
class ProductApi {
public:
    explicit ProductApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /public/product with an empty map; a shared start-up request.
    QCoro::Task<ApiResponse<ProductsPage>> getProducts() const;

private:
    ApiClient& client_;
};

} // namespace quorval
