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
// A harmful operation goes once per target within the session: a second
// call while one is on its way gets that one's answer, whoever sends it.
template <typename T>
QCoro::Task<ApiResponse<T>> sendOperation(ApiClient& client, Operation operation,
    typename ApiResponse<T>::Converter converter, std::optional<Json> body = std::nullopt,
    const std::vector<std::string>& segments = {}, bool cacheable = false)
{
    const OperationEntry& entry = operationEntry(operation);
    RequestOptions options = operationOptions(entry);
    options.body = std::move(body);
    options.cacheable = cacheable;
    std::string path = operationPath(entry, segments);
    if (!entry.harmful)
        return client.request<T>(std::move(path), std::move(converter), std::string(entry.method), std::move(options));
    std::string target = operationTarget(entry, path, options.body);
    return client.harmfulRuns().run<ApiResponse<T>>(std::move(target), client.sessionTicket(),
        [&client, path = std::move(path), converter = std::move(converter), method = std::string(entry.method),
            options = std::move(options)]() { return client.request<T>(path, converter, method, options); });
}

// For operations whose answer carries no data, whatever the backend sent.
QCoro::Task<ApiResponse<std::monostate>> sendWithoutData(
    ApiClient& client, Operation operation, const std::vector<std::string>& segments);

} // namespace quorval
