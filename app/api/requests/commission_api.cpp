/*
 * Reads the user's commissions and their summary from one path, where the HTTP method in the table
 * entry tells the two requests apart; neither sends a body.
 */
#include "api/requests/commission_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<CommissionPage>> CommissionApi::getHistory() const
{
    return sendOperation<CommissionPage>(client_, Operation::commissionGetHistory, &convert::record<CommissionPage>);
}

QCoro::Task<ApiResponse<CommissionSummary>> CommissionApi::getStats() const
{
    return sendOperation<CommissionSummary>(
        client_, Operation::commissionGetStats, &convert::record<CommissionSummary>);
}

} // namespace quorval
