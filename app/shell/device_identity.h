#pragma once

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

namespace quorval {

// This computer as the backend knows it: {"name", "serial", "system"}.
// Never fails: without a reading it answers "Unknown Device", "unknown",
// "unknown".
QCoro::Task<nlohmann::ordered_json> getDeviceIdentity();

nlohmann::ordered_json unknownDeviceIdentity();

} // namespace quorval
