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

} // namespace quorval
