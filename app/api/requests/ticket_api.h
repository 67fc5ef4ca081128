#pragma once

#include "api/api_client.h"
#include "api/records/ticket.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace quorval {

// The signed-in user's support tickets.
class TicketApi {
public:
    explicit TicketApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /ticket: the "tickets" list, or a bare list.
    QCoro::Task<ApiResponse<std::vector<SupportTicket>>> getTickets() const;
    // POST /ticket {"subject", "content"}
    QCoro::Task<ApiResponse<SupportTicket>> createTicket(std::string subject, std::string content) const;
    // PUT /ticket/{id} {"response"}, the id in decimal.
    QCoro::Task<ApiResponse<SupportTicket>> reply(std::string response, std::int64_t ticketId) const;

private:
    ApiClient& client_;
};

} // namespace quorval
