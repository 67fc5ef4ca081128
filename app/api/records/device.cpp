/*
 * Converts devices between JSON and structs, and reads the device list answer in either of its two
 * shapes. DevicesPage::fromJson accepts a bare array or a map with the list and a limit, and both
 * paths build their entries through readItems. Device and DeviceItem have similar keys but use
 * different readers for some of them, so the two are not interchangeable.
 */
#include "api/records/device.h"

#include "api/records/app_exception.h"

namespace quorval {

namespace {

std::vector<DeviceItem> readItems(const std::vector<Json>& maps)
{
    std::vector<DeviceItem> items;
    items.reserve(maps.size());
    // An entry that fails to read ends the loop by exception, so the caller gets the full list or
    // none of it.
    for (const Json& map : maps)
        items.push_back(DeviceItem::fromJson(map));
    return items;
}

// Accepts the limit as a number or as text, so 5 and \"5\" both give 5.
std::optional<std::int64_t> readLimit(const Json& page)
{
    const Json* value = read::field(page, "device_limit");
    if (!value)
        return std::nullopt;
    const auto limit
        = value->is_number() ? read::optNumberAsInt(page, "device_limit") : parseDecimalInt(jsonTextForm(*value));
    // A limit of 0 or below is treated as no limit given, so a value returned from here is at
    // least 1.
    if (limit && *limit < 1)
        return std::nullopt;
    return limit;
}

} // namespace

Device Device::fromJson(const Json& map)
{
    read::object(map, "a device");
    return Device {
        .id = read::text(map, "id"),
        .name = read::string(map, "name"),
        .serial = read::string(map, "serial"),
        .system = read::string(map, "system"),
        .status = read::string(map, "status"),
        .address = read::string(map, "address"),
        .userId = read::string(map, "user_id"),
        .createdAt = read::plainDate(map, "created_at"),
        .updatedAt = read::plainDate(map, "updated_at"),
        .otherKeys = read::unlisted(
            map, {"id", "name", "serial", "system", "status", "address", "user_id", "created_at", "updated_at"}),
    };
}

Json Device::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = name;
    map["serial"] = serial;
    map["system"] = system;
    map["status"] = status;
    map["address"] = address;
    map["user_id"] = userId;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

DeviceItem DeviceItem::fromJson(const Json& map)
{
    read::object(map, "a device item");
    return DeviceItem {
        .id = read::text(map, "id"),
        .userId = read::text(map, "user_id"),
        .name = read::string(map, "name"),
        .serial = read::string(map, "serial"),
        .system = read::string(map, "system"),
        .createdAt = read::utcDate(map, "created_at"),
        .updatedAt = read::utcDate(map, "updated_at"),
        .otherKeys = read::unlisted(map, {"id", "user_id", "name", "serial", "system", "created_at", "updated_at"}),
    };
}

Json DeviceItem::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["user_id"] = userId;
    map["name"] = name;
    map["serial"] = serial;
    map["system"] = system;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

DevicesPage DevicesPage::fromJson(const Json& value)
{
    // A bare array carries no limit, so deviceLimit stays unset. The elements are checked in a
    // pass of their own, so one that is not a map is reported before a bad field in an earlier
    // item.
    if (value.is_array()) {
        for (const Json& element : value)
            read::object(element, "a device item");
        return DevicesPage {readItems(std::vector<Json>(value.begin(), value.end())), std::nullopt};
    }
    // Any other kind, such as null or a text, gives an empty page instead of an error.
    if (!value.is_object())
        return DevicesPage {};
    DevicesPage page;
    page.devices = readItems(read::mapList(value, "devices"));
    page.deviceLimit = readLimit(value);
    // Only checked: the list's length is the count.
    read::optInteger(value, "total");
    return page;
}

} // namespace quorval
