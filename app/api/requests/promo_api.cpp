/*
 * Asks the backend about a promotion code; the table does not mark this harmful, so repeated
 * checks are not joined by harmfulRuns.
 */
#include "api/requests/promo_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Json>> PromoApi::checkCode(std::string code) const
{
    Json body = Json::object();
    body["code"] = std::move(code);
    return sendOperation<Json>(client_, Operation::promoCheckCode, &convert::map, std::move(body));
}

} // namespace quorval
