/*
 * Leaves the body and path values empty, naming them only so that cacheable can reach
 * sendOperation.
 */
#include "api/requests/user_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<User>> UserApi::getUser(bool cacheable) const
{
    return sendOperation<User>(client_, Operation::userGetUser, &convert::record<User>, std::nullopt, {}, cacheable);
}

} // namespace quorval
