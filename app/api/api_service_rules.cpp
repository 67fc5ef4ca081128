// ApiService's referral rules and ticket replies.

#include "api/api_service.h"

#include "api/records/referral.h"
#include "api/records/service_result.h"
#include "api/requests/public_api.h"
#include "api/requests/ticket_api.h"

namespace quorval {

QCoro::Task<ApiService::Json> ApiService::getRules()
{
    // The first successful answer is kept and later calls return it without a request. Callers
    // that arrive before it is kept each make their own request.
    if (rulesResult_) {
        const Json kept = *rulesResult_;
        co_return kept;
    }
    try {
        auto request = PublicApi().getRules();
        const ApiResponse<Json> result = co_await std::move(request);
        // A JSON null counts as no rules. Failures are not kept, so the next call asks again.
        if (result.code == 0 && result.data && !result.data->is_null()) {
            // The tables are replaced before the result is kept: if this throws, nothing is cached
            // and a later call can try again.
            replaceReferralRuleTables(*result.data);
            rulesResult_ = makeServiceResult(0, "Rule retrieved", *result.data);
            const Json kept = *rulesResult_;
            co_return kept;
        }
        co_return makeServiceResult(result.code, result.message.empty() ? "Failed to get rule" : result.message);
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to get rule: ") + failure.what());
    }
}

// Replies with the token in memory, without loading credentials or checking for one first; a
// refusal comes back with the backend's code.
QCoro::Task<ApiService::Json> ApiService::replyToTicket(std::string content, std::int64_t ticketId)
{
    try {
        syncClientToken();
        auto request = TicketApi().reply(std::move(content), ticketId);
        const ApiResponse<SupportTicket> result = co_await std::move(request);
        if (result.code != 0)
            co_return makeServiceResult(
                result.code, result.message.empty() ? "Failed to reply to ticket" : result.message);
        // A reply accepted without a ticket in the answer is still a success, with null as data.
        co_return makeServiceResult(0, "Reply sent successfully", result.data ? result.data->toJson() : Json(nullptr));
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to reply to ticket: ") + failure.what());
    }
}

} // namespace quorval
