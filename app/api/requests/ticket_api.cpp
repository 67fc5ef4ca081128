/*
 * Packs the arguments into request records, whose toJson gives the body, and lets sendOperation
 * run the converter that fits: a list of tickets for getTickets, a single ticket for the two calls
 * that write.
 */
#include "api/requests/ticket_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<std::vector<SupportTicket>>> TicketApi::getTickets() const
{
    return sendOperation<std::vector<SupportTicket>>(
        client_, Operation::ticketGetTickets, convert::recordsUnder<SupportTicket>("tickets"));
}

QCoro::Task<ApiResponse<SupportTicket>> TicketApi::createTicket(std::string subject, std::string content) const
{
    const NewTicketRequest body {.subject = std::move(subject), .content = std::move(content)};
    return sendOperation<SupportTicket>(
        client_, Operation::ticketCreateTicket, &convert::record<SupportTicket>, body.toJson());
}

QCoro::Task<ApiResponse<SupportTicket>> TicketApi::reply(std::string response, std::int64_t ticketId) const
{
    const TicketReplyRequest body {.response = std::move(response)};
    // Path values are texts, so the number is written in decimal: 42 goes out as "42".
    return sendOperation<SupportTicket>(
        client_, Operation::ticketReply, &convert::record<SupportTicket>, body.toJson(), {std::to_string(ticketId)});
}

} // namespace quorval
