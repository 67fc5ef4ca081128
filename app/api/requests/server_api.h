#pragma once

#include "api/api_client.h"
#include "api/records/server.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace quorval {

// The tunnel servers.
class ServerApi {
public:
    explicit ServerApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /public/server: the "servers" list, or a bare list; a shared
    // start-up request.
    QCoro::Task<ApiResponse<std::vector<Server>>> getServers() const;

private:
    ApiClient& client_;
};

} // namespace quorval
