/*
 * Reads the membership with GET and the configuration text with POST on the same path. The
 * caller's cacheable flag reaches the membership request, while the configuration keeps the
 * default of false.
 */
#include "api/requests/member_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Membership>> MemberApi::getMembership(bool cacheable) const
{
    return sendOperation<Membership>(
        client_, Operation::memberGetMembership, &convert::record<Membership>, std::nullopt, {}, cacheable);
}

QCoro::Task<ApiResponse<std::string>> MemberApi::getConfig() const
{
    return sendOperation<std::string>(client_, Operation::memberGetConfig, &convert::configText);
}

} // namespace quorval
