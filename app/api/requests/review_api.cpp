/*
 * Both requests go through sendOperation with the same converter, so reading and submitting a
 * rating each end in a Rating read from the answer's "data" map.
 */
#include "api/requests/review_api.h"

#include "api/records/account_requests.h"
#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Rating>> ReviewApi::getRating() const
{
    return sendOperation<Rating>(client_, Operation::reviewGetRating, &convert::record<Rating>);
}

QCoro::Task<ApiResponse<Rating>> ReviewApi::submitRating(std::int64_t stars) const
{
    const RatingRequest body {.stars = stars};
    return sendOperation<Rating>(client_, Operation::reviewSubmitRating, &convert::record<Rating>, body.toJson());
}

} // namespace quorval
