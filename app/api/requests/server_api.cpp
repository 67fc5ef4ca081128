/*
 * Sends one operation and collects its records; a map without a "servers" list gives an empty
 * result, not a failure.
 */
#include "api/requests/server_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<std::vector<Server>>> ServerApi::getServers() const
{
    return sendOperation<std::vector<Server>>(
        client_, Operation::serverGetServers, convert::recordsUnder<Server>("servers"));
}

} // namespace quorval
