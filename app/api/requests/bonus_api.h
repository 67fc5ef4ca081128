#pragma once

#include "api/api_client.h"
#include "api/records/bonus.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace quorval {

// The signed-in user's bonuses.
class BonusApi {
public:
    explicit BonusApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /bonus: a bare list (a map gives none); a shared start-up request.
    QCoro::Task<ApiResponse<std::vector<Bonus>>> getBonuses(bool cacheable = false) const;
    // POST /bonus {"name"}
    QCoro::Task<ApiResponse<Bonus>> claimBonus(std::string name) const;

private:
    ApiClient& client_;
};

} // namespace quorval
