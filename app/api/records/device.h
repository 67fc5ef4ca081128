#pragma once

// The device attached to a user, and the device list of POST /device.

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct Device {
    std::string id;
    std::string name;
    std::string serial;
    std::string system;
    std::string status;
    std::string address;
    std::string userId;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static Device fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const Device&) const = default;
};

struct DeviceItem {
    std::string id;
    std::string userId;
    std::string name;
    std::string serial;
    std::string system;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static DeviceItem fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const DeviceItem&) const = default;
};

// Read only. A limit below 1 counts as no limit.
struct DevicesPage {
    std::vector<DeviceItem> devices;
    std::optional<std::int64_t> deviceLimit;

    // From a bare list of device maps, a map with "devices", or anything
    // else (no devices, no limit).
    static DevicesPage fromJson(const Json& value);
};

} // namespace quorval
