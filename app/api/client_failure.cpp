#include "api/client_failure.h"

#include "api/records/api_response.h"

namespace quorval {

bool isClientMadeFailure(const Json& result, std::string_view exceptionPrefix)
{
    if (!result.is_object())
        return true;
    const auto code = result.find("code");
    if (code == result.end() || !code->is_number_integer())
        return true;
    const std::int64_t value = code->get<std::int64_t>();
    if (value == response_code::networkError || value == response_code::timeout)
        return true;
    if (value != response_code::invalidAnswer)
        return false;
    const auto message = result.find("message");
    if (message == result.end() || !message->is_string())
        return false;
    const std::string_view text = message->get_ref<const std::string&>();
    return text == kInvalidFormatText || text.starts_with(kUnexpectedErrorPrefix)
        || (!exceptionPrefix.empty() && text.starts_with(exceptionPrefix));
}

} // namespace quorval
