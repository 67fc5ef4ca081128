#pragma once

// Whether a failure is one the client made itself (no answer, a time-out,
// an answer it could not read, its own exception) rather than a refusal of
// the backend. The request core and the guard hand failures up as result
// maps and texts, so this is told from their codes and their own fixed
// texts; every such text is listed here, next to the tests that pin them.

#include "core/json_read.h"

#include <cstdint>
#include <string_view>

namespace quorval {

// The request core's own texts.
inline constexpr std::string_view kInvalidFormatText = "Invalid response format from server";
inline constexpr std::string_view kUnexpectedErrorPrefix = "Unexpected error: ";
inline constexpr std::string_view kNetworkErrorPrefix = "Network error: ";
inline constexpr std::string_view kRequestTimeoutText = "Request timeout";

// -1 (no answer) and 408 (time-out): made by the request core only.
bool isClientMadeCode(std::int64_t code);

// A failure text of the request core or of the guard: a screen that reads a
// text for words such as "invalid" or "code" asks this first, so that
// "Invalid response format from server" is not taken for a wrong code.
bool isClientMadeFailureText(std::string_view text);

// A result map: -1 and 408; 500 with one of the core's texts, or with the
// ApiService operation's own exception prefix (`exceptionPrefix`, empty
// for none). A map without an integer code counts as client-made.
bool isClientMadeFailure(const Json& result, std::string_view exceptionPrefix);

} // namespace quorval
