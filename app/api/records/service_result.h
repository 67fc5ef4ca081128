#pragma once

// The map in which ApiService's operations hand results upward: "code",
// "message" and "data" (a map, a list of maps, or null), in this order.
// Records in "data" are always their written maps, so no typed record
// leaves ApiService.

#include "api/records/api_response.h"
#include "core/json_read.h"

#include <cstdint>
#include <string>

namespace quorval {

inline Json makeServiceResult(std::int64_t code, std::string message, Json data = nullptr)
{
    Json map = Json::object();
    map["code"] = code;
    map["message"] = std::move(message);
    map["data"] = std::move(data);
    return map;
}

// What an operation answers when its session ended while it waited (a
// sign-out, another account): its answer was left for nobody.
inline Json sessionEndedResult()
{
    return makeServiceResult(response_code::sessionEnded, kSessionEndedText);
}
inline bool isSessionEndedResult(const Json& result)
{
    const Json* code = read::field(result, "code");
    return code && code->is_number_integer() && code->get<std::int64_t>() == response_code::sessionEnded;
}

// The backend's message, or the operation's default text when it sent an
// empty one.
inline std::string messageOr(const std::string& message, const char* fallback)
{
    return message.empty() ? std::string(fallback) : message;
}

} // namespace quorval
