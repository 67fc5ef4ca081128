/*
 * Fetches the legal text, bonuses and rules that need no sign-in. Leaving out the token is decided
 * by requiresAuth in the table entries, so a change there changes these calls.
 */
#include "api/requests/public_api.h"

#include "api/records/referral.h"
#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<LegalDocument>> PublicApi::getLegalDocuments() const
{
    return sendOperation<LegalDocument>(client_, Operation::publicGetLegalDocuments, &unwrapLegalDocument);
}

QCoro::Task<ApiResponse<std::vector<Bonus>>> PublicApi::getPublicBonuses() const
{
    return sendOperation<std::vector<Bonus>>(
        client_, Operation::publicGetPublicBonuses, convert::recordsUnder<Bonus>(""));
}

QCoro::Task<ApiResponse<Json>> PublicApi::getRules() const
{
    // The rule stays JSON, while the legal text becomes a LegalDocument.
    return sendOperation<Json>(client_, Operation::publicGetRules, &unwrapReferralRule);
}

} // namespace quorval
