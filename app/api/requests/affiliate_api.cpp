/*
 * Sends the referral operations through sendOperation, giving each the converter that turns the
 * answer's data into its record; the downline request also carries a body with the optional depth.
 */
#include "api/requests/affiliate_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<ReferralCode>> AffiliateApi::getAffiliate() const
{
    return sendOperation<ReferralCode>(client_, Operation::affiliateGetAffiliate, &convert::record<ReferralCode>);
}

QCoro::Task<ApiResponse<Downline>> AffiliateApi::getDownline(std::optional<std::int64_t> depth) const
{
    const DownlineRequest body {.depth = depth};
    return sendOperation<Downline>(client_, Operation::affiliateGetDownline, &convert::record<Downline>, body.toJson());
}

} // namespace quorval
