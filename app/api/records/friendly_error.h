#pragma once

// The user-facing text for any failure, from the failure's text form. The
// texts are English and not localised.

#include <exception>
#include <string>
#include <string_view>

namespace quorval {

std::string friendlyErrorMessage(std::string_view failureText);
std::string friendlyErrorMessage(const std::exception& failure);

} // namespace quorval
