#pragma once

// Whether a service result map reports a failure the client made itself
// (no answer, a time-out, an answer it could not read, its own exception)
// rather than an answer of the backend.

#include "core/json_read.h"

#include <string_view>

namespace quorval {

// The request core's own texts for its 500 answers.
inline constexpr std::string_view kInvalidFormatText = "Invalid response format from server";
inline constexpr std::string_view kUnexpectedErrorPrefix = "Unexpected error: ";

// exceptionPrefix: the ApiService operation's own failure prefix, for the
// 500 it makes from an exception.
bool isClientMadeFailure(const Json& result, std::string_view exceptionPrefix);

} // namespace quorval
