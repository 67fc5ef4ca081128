#pragma once

#include "api/api_client.h"
#include "api/records/referral.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

namespace quorval {

// The signed-in user's referral code and downline.
class AffiliateApi {
public:
    explicit AffiliateApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /affiliate
    QCoro::Task<ApiResponse<ReferralCode>> getAffiliate() const;
    // POST /affiliate {"depth"}, or {} without a depth.
    QCoro::Task<ApiResponse<Downline>> getDownline(std::optional<std::int64_t> depth = std::nullopt) const;

private:
    ApiClient& client_;
};

} // namespace quorval
