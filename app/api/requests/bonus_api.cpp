#include "api/requests/bonus_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<std::vector<Bonus>>> BonusApi::getBonuses(bool cacheable) const
{
    // The list key is empty text: in effect only a bare list counts.
    return sendOperation<std::vector<Bonus>>(
        client_, Operation::bonusGetBonuses, convert::recordsUnder<Bonus>(""), std::nullopt, {}, cacheable);
}

QCoro::Task<ApiResponse<Bonus>> BonusApi::claimBonus(std::string name) const
{
    const BonusClaimRequest body {.name = std::move(name)};
    return sendOperation<Bonus>(client_, Operation::bonusClaimBonus, &convert::record<Bonus>, body.toJson());
}

} // namespace quorval
