/*
 * Runs an operation through sendOperation and empties the answer's data, so that callers judge the
 * outcome by the rest of the response.
 */
#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<std::monostate>> sendWithoutData(
    ApiClient& client, Operation operation, const std::vector<std::string>& segments)
{
    // The path is built from `segments` before the wait, as the referenced vector may be a
    // temporary of the caller.
    QCoro::Task<ApiResponse<std::monostate>> sent
        = sendOperation<std::monostate>(client, operation, &convert::nothing, std::nullopt, segments);
    ApiResponse<std::monostate> response = co_await std::move(sent);
    response.data.reset();
    co_return response;
}

} // namespace quorval
