#pragma once

#include "api/api_client.h"
#include "api/records/user.h"

#include <QCoro/QCoroTask>

namespace quorval {

// The signed-in user.
class UserApi {
public:
    explicit UserApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /user; a shared start-up request.
    QCoro::Task<ApiResponse<User>> getUser(bool cacheable = false) const;

private:
    ApiClient& client_;
};

} // namespace quorval
