// ApiService's notices, support tickets and referral figures.

#include "api/api_service.h"

#include "api/records/service_result.h"
#include "api/records/ticket.h"
#include "api/requests/notice_api.h"
#include "api/requests/ticket_api.h"

namespace quorval {

namespace {

using Json = ApiService::Json;

// The request core's answer as it came, with no message of our own.
Json asAnswered(const ApiResponse<Json>& answer)
{
    // The code and message pass through even when the message is empty; missing data becomes JSON
    // null.
    return makeServiceResult(answer.code, answer.message, answer.data ? *answer.data : Json(nullptr));
}

// A cached fetcher's map under this operation's own texts: its data on
// success, else its code (500 without one) and message (the fallback
// without one).
Json rewrapped(const Json& fetched, const char* success, const char* fallback)
{
    // A code that is not an integer counts as missing: both {} and {"code": "0"} give 500, so a
    // malformed map is never taken for a success.
    const Json* code = read::field(fetched, "code");
    const std::int64_t value = code && code->is_number_integer() ? code->get<std::int64_t>() : 500;
    if (value == 0) {
        // A success without data stays a success and carries null.
        const Json* data = read::field(fetched, "data");
        return makeServiceResult(0, success, data ? *data : Json(nullptr));
    }
    const Json* message = read::field(fetched, "message");
    // The fetched code is kept, so a 401 from the fetcher reaches the caller as 401; a message
    // that is not a string is replaced by the fallback.
    return makeServiceResult(
        value, message && message->is_string() ? messageOr(message->get<std::string>(), fallback) : fallback);
}

} // namespace

// There is no token check here, so a refusal by the backend comes back with its own code. Only
// std::exception becomes a 500; anything else thrown passes to the awaiting caller. The other
// notice operations work the same way.
QCoro::Task<Json> ApiService::getUnreadNoticeCount()
{
    co_await loadCredentials();
    syncClientToken();
    try {
        const ApiResponse<Json> answer = co_await NoticeApi().getUnreadCount();
        co_return asAnswered(answer);
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to get unread notice count: ") + failure.what());
    }
}

// The id is held by value, since loadCredentials may suspend the coroutine before the request
// takes it.
QCoro::Task<Json> ApiService::markNoticeRead(std::string noticeId)
{
    co_await loadCredentials();
    syncClientToken();
    try {
        const ApiResponse<Json> answer = co_await NoticeApi().markRead(std::move(noticeId));
        co_return asAnswered(answer);
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to mark notice as read: ") + failure.what());
    }
}

QCoro::Task<Json> ApiService::markAllNoticesRead()
{
    co_await loadCredentials();
    syncClientToken();
    try {
        const ApiResponse<Json> answer = co_await NoticeApi().markAllRead();
        co_return asAnswered(answer);
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to mark all notices as read: ") + failure.what());
    }
}

// Both texts live in the coroutine until they are moved into the request; they are empty or
// unspecified after that, so the failure path must not use them.
QCoro::Task<Json> ApiService::publishNotice(std::string title, std::string content)
{
    co_await loadCredentials();
    syncClientToken();
    try {
        const ApiResponse<Json> answer = co_await NoticeApi().publish(std::move(title), std::move(content));
        co_return asAnswered(answer);
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to publish notice: ") + failure.what());
    }
}

QCoro::Task<Json> ApiService::getSupportTickets()
{
    // The token in memory only: the ticket screens run signed in.
    syncClientToken();
    try {
        const ApiResponse<std::vector<SupportTicket>> answer = co_await TicketApi().getTickets();
        if (answer.code != 0)
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to get support tickets"));
        // Code 0 without data gives an empty array, so a successful answer always carries a list.
        Json tickets = Json::array();
        if (answer.data)
            for (const SupportTicket& ticket : *answer.data)
                tickets.push_back(ticket.toJson());
        co_return makeServiceResult(0, "Support tickets retrieved", std::move(tickets));
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to get support tickets: ") + failure.what());
    }
}

QCoro::Task<Json> ApiService::submitSupportTicket(std::string subject, std::string content)
{
    // Like getSupportTickets, this does not load stored credentials first.
    syncClientToken();
    try {
        const ApiResponse<SupportTicket> answer
            = co_await TicketApi().createTicket(std::move(subject), std::move(content));
        if (answer.code != 0)
            co_return makeServiceResult(answer.code, messageOr(answer.message, "Failed to submit support ticket"));
        // The created ticket is returned for the caller to show. If the backend confirms without
        // sending it, the answer is still a success, with null as data.
        co_return makeServiceResult(
            0, "Support ticket submitted successfully", answer.data ? answer.data->toJson() : Json(nullptr));
    } catch (const std::exception& failure) {
        co_return makeServiceResult(500, std::string("Failed to submit support ticket: ") + failure.what());
    }
}

// The three referral operations have no try block: they rely on the fetcher to report failure in
// its map, and an exception from it goes on to the caller.
QCoro::Task<Json> ApiService::getReferralCode()
{
    const Json fetched = co_await fetchAffiliate();
    co_return rewrapped(fetched, "Referral code retrieved", "Failed to get referral code");
}

// The depth is handed to the fetcher as given; nullopt, meaning no depth was named, is passed on
// too.
QCoro::Task<Json> ApiService::getDownline(std::optional<std::int64_t> depth)
{
    const Json fetched = co_await fetchDownline(false, depth);
    co_return rewrapped(fetched, "Downline data retrieved", "Failed to get downline data");
}

// Makes the same fetch as getDownline without a depth, so on success the data is the same and only
// the texts differ.
QCoro::Task<Json> ApiService::getReferralStats()
{
    const Json fetched = co_await fetchDownline(false, std::nullopt);
    co_return rewrapped(fetched, "Referral stats retrieved", "Failed to get referral stats");
}

} // namespace quorval
