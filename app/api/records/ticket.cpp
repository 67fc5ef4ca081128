/*
 * Reads support tickets and their replies from JSON maps, writes them back, and builds the bodies
 * for a new ticket and a reply. A ticket hands its "responses" entry to readResponses, which keeps
 * conversion exceptions to itself, so damage in the conversation does not cost the ticket. The
 * other fields have no such guard: what their readers throw leaves fromJson.
 */
#include "api/records/ticket.h"

#include <exception>

namespace quorval {

namespace {

std::optional<std::vector<TicketResponse>> readResponses(const Json& ticket)
{
    const Json* value = read::field(ticket, "responses");
    if (!value)
        return std::vector<TicketResponse> {};
    try {
        std::vector<TicketResponse> replies;
        // Elements of a real array that are not maps are skipped, so [map, 5, map] gives two
        // replies. The decoded text below puts every element through read::object instead.
        if (value->is_array()) {
            for (const Json& element : *value)
                if (element.is_object())
                    replies.push_back(TicketResponse::fromJson(element));
            return replies;
        }
        if (value->is_string() && !value->get_ref<const std::string&>().empty()) {
            // Some backends store the conversation as JSON text.
            const auto decoded = parseJsonText(value->get_ref<const std::string&>());
            if (!decoded || !decoded->is_array())
                return std::vector<TicketResponse> {};
            for (const Json& element : *decoded)
                replies.push_back(TicketResponse::fromJson(read::object(element, "a ticket reply")));
            return replies;
        }
    } catch (const std::exception&) {
        // Replies converted before the failure go with the rest: a list whose third map fails
        // gives no replies, not two.
        return std::vector<TicketResponse> {};
    }
    // Reached by an empty text, a number, a boolean or a map.
    return std::nullopt;
}

} // namespace

TicketResponse TicketResponse::fromJson(const Json& map)
{
    read::object(map, "a ticket reply");
    // Held in a local because parseResponseTime takes a view, and the text must outlive that call.
    // A missing or unreadable time becomes the current time and does not fail the reply.
    const auto time = read::optText(map, "time");
    return TicketResponse {
        .from = read::string(map, "from", "user"),
        .time = parseResponseTime(time ? std::optional<std::string_view>(*time) : std::nullopt),
        .txt = read::string(map, "txt"),
        .otherKeys = read::unlisted(map, {"from", "time", "txt"}),
    };
}

Json TicketResponse::toJson() const
{
    Json map = Json::object();
    map["from"] = from;
    map["time"] = write::date(time);
    map["txt"] = txt;
    write::unlisted(map, otherKeys);
    return map;
}

SupportTicket SupportTicket::fromJson(const Json& map)
{
    read::object(map, "a ticket");
    return SupportTicket {
        .id = read::integer(map, "id"),
        .userId = read::text(map, "user_id"),
        .subject = read::string(map, "subject"),
        .content = read::string(map, "content"),
        .status = read::string(map, "status", "open"),
        .responses = readResponses(map),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .updatedAt = read::utcDateFromText(map, "updated_at"),
        .otherKeys = read::unlisted(
            map, {"id", "user_id", "subject", "content", "status", "responses", "created_at", "updated_at"}),
    };
}

Json SupportTicket::toJson() const
{
    // Absent responses are written as an empty array, so after a write and a read they come back
    // as an empty list, no longer as none.
    Json replies = Json::array();
    if (responses)
        for (const TicketResponse& reply : *responses)
            replies.push_back(reply.toJson());
    Json map = Json::object();
    map["id"] = id;
    map["user_id"] = userId;
    map["subject"] = subject;
    map["content"] = content;
    map["status"] = status;
    map["responses"] = std::move(replies);
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

Json TicketReplyRequest::toJson() const
{
    return Json {{"response", response}};
}

Json NewTicketRequest::toJson() const
{
    Json map = Json::object();
    map["subject"] = subject;
    map["content"] = content;
    return map;
}

} // namespace quorval
