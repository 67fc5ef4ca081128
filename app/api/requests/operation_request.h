#pragma once

// Sends one operation of the catalogue through the request core with the
// method, path, token rule and retry rules of its table entry.

#include "api/api_client.h"
#include "api/requests/request_catalogue.h"
#include "api/requests/response_converters.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorval {

// `segments` fill the path's "{...}" places in order, percent-encoded
// there; `cacheable` is passed through from the caller, off unless asked.
template <typename T>
QCoro::Task<ApiResponse<T>> sendOperation(ApiClient& client, Operation operation,
    typename ApiResponse<T>::Converter converter, std::optional<Json> body = std::nullopt,
    const std::vector<std::string>& segments = {}, bool cacheable = false)
{
    const OperationEntry& entry = operationEntry(operation);
    RequestOptions options = operationOptions(entry);
    options.body = std::move(body);
    options.cacheable = cacheable;
    return client.request<T>(
        operationPath(entry, segments), std::move(converter), std::string(entry.method), std::move(options));
}

// For operations whose answer carries no data, whatever the backend sent.
QCoro::Task<ApiResponse<std::monostate>> sendWithoutData(
    ApiClient& client, Operation operation, const std::vector<std::string>& segments);

} // namespace quorval
