#pragma once

#include "api/api_client.h"
#include "api/records/rating.h"

#include <QCoro/QCoroTask>

#include <cstdint>

namespace quorval {

// The signed-in user's rating of the service.
class ReviewApi {
public:
    explicit ReviewApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /review
    QCoro::Task<ApiResponse<Rating>> getRating() const;
    // POST /review {"stars"}
    QCoro::Task<ApiResponse<Rating>> submitRating(std::int64_t stars) const;

private:
    ApiClient& client_;
};

} // namespace quorval
