#pragma once

// Support tickets with their conversation, and the ticket bodies.

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct TicketResponse {
    // Who wrote it; anything but "user" is the support side.
    std::string from = "user";
    DateTime time;
    std::string txt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static TicketResponse fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const TicketResponse&) const = default;
};

struct SupportTicket {
    std::int64_t id = 0;
    std::string userId;
    std::string subject;
    // The user's first message.
    std::string content;
    std::string status = "open";
    // The replies in the order received. None when the backend sent an
    // empty text or a value of another kind; a broken conversation reads as
    // an empty one, never as a failed ticket.
    std::optional<std::vector<TicketResponse>> responses;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static SupportTicket fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const SupportTicket&) const = default;
};

// PUT /ticket/{id}
struct TicketReplyRequest {
    std::string response;

    Json toJson() const;
};

// POST /ticket
struct NewTicketRequest {
    std::string subject;
    std::string content;

    Json toJson() const;
};

} // namespace quorval
