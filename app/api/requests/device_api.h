#pragma once

#include "api/api_client.h"
#include "api/records/device.h"

#include <QCoro/QCoroTask>

#include <chrono>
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
    // The same request in one attempt of at most `limit` that records no
    // network failure: the sign-out's revoke, which must not outlive the
    // session it ends (a retry would go without the token).
    QCoro::Task<ApiResponse<std::monostate>> revokeDevice(std::string serial, std::chrono::milliseconds limit) const;

private:
    ApiClient& client_;
};

} // namespace quorval
