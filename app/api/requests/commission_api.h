#pragma once

#include "api/api_client.h"
#include "api/records/commission.h"

#include <QCoro/QCoroTask>

namespace quorval {

// Commissions credited to the signed-in user.
class CommissionApi {
public:
    explicit CommissionApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /commission without a body: the commissions.
    QCoro::Task<ApiResponse<CommissionPage>> getHistory() const;
    // GET /commission: their summary.
    QCoro::Task<ApiResponse<CommissionSummary>> getStats() const;

private:
    ApiClient& client_;
};

} // namespace quorval
