#pragma once

#include "api/api_client.h"
#include "api/records/membership.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorval {

// The membership and the tunnel configuration.
class MemberApi {
public:
    explicit MemberApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /member; a shared start-up request.
    QCoro::Task<ApiResponse<Membership>> getMembership(bool cacheable = false) const;
    // POST /member: the base64 configuration text, empty when the answer
    // has none. A 401 answer here asks the user to sign in again.
    QCoro::Task<ApiResponse<std::string>> getConfig() const;

private:
    ApiClient& client_;
};

} // namespace quorval
