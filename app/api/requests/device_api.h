#pragma once

#include "api/api_client.h"
#include "api/records/device.h"

#include <QCoro/QCoroTask>

#include <string>
#include <variant>

namespace quorval {

// The signed-in user's devices.
class DeviceApi {
public:
    explicit DeviceApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /device without a body.
    QCoro::Task<ApiResponse<DevicesPage>> getDevices() const;
    // DELETE /device/{serial}; the answer carries no data.
    QCoro::Task<ApiResponse<std::monostate>> removeDevice(std::string serial) const;

private:
    ApiClient& client_;
};

} // namespace quorval
