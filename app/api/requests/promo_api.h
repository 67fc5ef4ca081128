#pragma once

#include "api/api_client.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorval {

// Promotion codes; one is made for each check.
class PromoApi {
public:
    explicit PromoApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /promo {"code"}
    QCoro::Task<ApiResponse<Json>> checkCode(std::string code) const;

private:
    ApiClient& client_;
};

} // namespace quorval
