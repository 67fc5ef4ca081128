/*
 * Sorts failures by code and wording into those the client made and those the backend sent. For a
 * result map the code decides first, and the message is read only for the one code both sides can
 * use. Bare texts have no code, so they are checked against a wider list that includes the guard's
 * texts.
 */
#include "api/client_failure.h"

#include "api/guarded_call.h"
#include "api/records/api_response.h"

#include <array>

namespace quorval {

namespace {

// The texts friendlyErrorMessage gives the guard's own failures.
constexpr std::array<std::string_view, 4> kGuardTexts = {
    kGuardTimeoutText,
    "Network connection error. Please check your internet connection.",
    "Invalid data format received from server.",
    "An error occurred. Please try again.",
};

bool isCoreFailureText(std::string_view text)
{
    return text == kInvalidFormatText || text.starts_with(kUnexpectedErrorPrefix);
}

} // namespace

bool isClientMadeCode(std::int64_t code)
{
    return code == response_code::networkError || code == response_code::timeout;
}

bool isClientMadeFailureText(std::string_view text)
{
    // Fixed texts are compared whole, while those that end in a variable detail are matched by
    // their prefix.
    if (isCoreFailureText(text) || text.starts_with(kNetworkErrorPrefix) || text == kRequestTimeoutText)
        return true;
    for (std::string_view guardText : kGuardTexts)
        if (text == guardText)
            return true;
    return false;
}

bool isClientMadeFailure(const Json& result, std::string_view exceptionPrefix)
{
    if (!result.is_object())
        return true;
    const auto code = result.find("code");
    if (code == result.end() || !code->is_number_integer())
        return true;
    const std::int64_t value = code->get<std::int64_t>();
    if (isClientMadeCode(value))
        return true;
    // The backend can send this code too, so the message has to settle it; without a message text
    // the failure counts as the backend's.
    if (value != response_code::invalidAnswer)
        return false;
    const auto message = result.find("message");
    if (message == result.end() || !message->is_string())
        return false;
    const std::string_view text = message->get_ref<const std::string&>();
    // An empty prefix would match every text, so it is ruled out first.
    return isCoreFailureText(text) || (!exceptionPrefix.empty() && text.starts_with(exceptionPrefix));
}

} // namespace quorval
