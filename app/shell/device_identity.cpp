#include "shell/device_identity.h"

namespace quorval {

nlohmann::ordered_json unknownDeviceIdentity()
{
    return {{"name", "Unknown Device"}, {"serial", "unknown"}, {"system", "unknown"}};
}

QCoro::Task<nlohmann::ordered_json> getDeviceIdentity()
{
    // The device reading comes with the shell's device services; until
    // then every machine is the unknown device.
    co_return unknownDeviceIdentity();
}

} // namespace quorval
