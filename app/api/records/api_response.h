#pragma once

// The envelope of every backend answer, and of the request core's own
// failures. The code comes from the JSON body, never from the HTTP status.

#include "core/app_exception.h"
#include "core/json_read.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace quorval {

// Codes made on the client; the backend's own include 0, 401 and 429.
namespace response_code {
inline constexpr std::int64_t success = 0;
inline constexpr std::int64_t unauthorized = 401;
inline constexpr std::int64_t timeout = 408;
inline constexpr std::int64_t rateLimited = 429;
inline constexpr std::int64_t networkError = -1;
inline constexpr std::int64_t invalidAnswer = 500;
// Made by the request core for a request whose session ended before its
// answer counted: nothing was sent after the end, and the answer (if any)
// is for nobody. Shown to nobody.
inline constexpr std::int64_t sessionEnded = -2;
} // namespace response_code

// The message of a response_code::sessionEnded outcome.
inline constexpr const char* kSessionEndedText = "The session ended before the answer";

namespace detail {

template <typename T> std::string dataTextForm(const T& data)
{
    if constexpr (std::is_same_v<T, Json>)
        return jsonTextForm(data);
    else if constexpr (std::is_same_v<T, std::string>)
        return data;
    else if constexpr (std::is_same_v<T, bool>)
        return data ? "true" : "false";
    else if constexpr (std::is_arithmetic_v<T>)
        return jsonTextForm(Json(data));
    else if constexpr (requires {
                           {
                               data.toString()
                               } -> std::convertible_to<std::string>;
                       })
        return data.toString();
    else
        // Records without a text form of their own are not spelt out: some
        // carry tokens, and this text goes to logs.
        return "Instance of record";
}

// Data given without a converter must already be of the answer's type.
template <typename T> T dataAs(const Json& value)
{
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string())
            return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean())
            return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return read::integerValue(value, "data");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value.is_number_float())
            return value.get<T>();
    }
    throw RecordTypeError("unexpected kind of \"data\"");
}

} // namespace detail

template <typename T> struct ApiResponse {
    using Converter = std::function<T(const Json&)>;
    using DataWriter = std::function<Json(const std::optional<T>&)>;

    std::int64_t code = 0;
    std::string message;
    std::optional<T> data;

    // Throws RecordReadError (or what the converter throws) for an answer of
    // the wrong shape; the request core turns that into its 500 envelope.
    static ApiResponse fromJson(const Json& object, const Converter& converter = {})
    {
        read::object(object, "the answer");
        ApiResponse response;
        response.code = read::integer(object, "code", 0);
        response.message = read::string(object, "message", "");
        if (const Json* value = read::field(object, "data"))
            response.data = converter ? converter(*value) : detail::dataAs<T>(*value);
        return response;
    }

    // The service result map {"code", "message", "data"}.
    Json toMap(const DataWriter& dataWriter) const
    {
        Json map = Json::object();
        map["code"] = code;
        map["message"] = message;
        map["data"] = dataWriter ? dataWriter(data) : Json(nullptr);
        return map;
    }

    std::string toString() const
    {
        return "ApiResponse(code: " + std::to_string(code) + ", message: " + message
            + ", data: " + (data ? detail::dataTextForm(*data) : std::string("null")) + ")";
    }

    bool isRateLimited() const
    {
        if (code == response_code::rateLimited)
            return true;
        std::string lower = message;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return lower.find("rate limit") != std::string::npos;
    }

    bool isUnauthorized() const { return code == response_code::unauthorized; }

    bool operator==(const ApiResponse&) const = default;
};

} // namespace quorval
