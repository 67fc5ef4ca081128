/*
 * Lists the user's devices and removes them by serial. Both removals use the same table entry, but
 * removeDevice joins a removal of that serial already on its way, while revokeDevice calls the
 * client directly.
 */
#include "api/requests/device_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<DevicesPage>> DeviceApi::getDevices() const
{
    return sendOperation<DevicesPage>(client_, Operation::deviceGetDevices, &DevicesPage::fromJson);
}

QCoro::Task<ApiResponse<std::monostate>> DeviceApi::removeDevice(std::string serial) const
{
    return sendWithoutData(client_, Operation::deviceRemoveDevice, {std::move(serial)});
}

QCoro::Task<ApiResponse<std::monostate>> DeviceApi::revokeDevice(
    std::string serial, std::chrono::milliseconds limit) const
{
    const OperationEntry& entry = operationEntry(Operation::deviceRemoveDevice);
    RequestOptions options = operationOptions(entry);
    // Set after operationOptions, which copies the table's rule that this operation may be
    // retried.
    options.retry = false;
    options.timeout = limit;
    options.reportFailure = false;
    // Going around sendOperation keeps a revoke from joining a running removal, whose retries and
    // timeout would then apply instead of `limit`.
    QCoro::Task<ApiResponse<std::monostate>> sent = client_.request<std::monostate>(
        operationPath(entry, {std::move(serial)}), &convert::nothing, std::string(entry.method), std::move(options));
    ApiResponse<std::monostate> response = co_await std::move(sent);
    response.data.reset();
    co_return response;
}

} // namespace quorval
