#pragma once

// Reading the backend's plan and bonus records as the shop's pages do.

#include "api/catalogue/variant_json.h"
#include "core/json_read.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorval::shop_json {

inline const Json* fieldOf(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

inline std::optional<double> numberAt(const Json& map, const char* key)
{
    const Json* value = fieldOf(map, key);
    return value && value->is_number() ? std::optional<double>(value->get<double>()) : std::nullopt;
}

// A member as text: a string as it is, any other value in its JSON form,
// none (or null) as the empty text.
inline QString textAt(const Json& map, const char* key)
{
    const Json* value = fieldOf(map, key);
    if (!value || value->is_null())
        return {};
    return QString::fromStdString(jsonTextForm(*value));
}

inline QVariantMap variantMap(const Json& map)
{
    return variantFromJson(map).toMap();
}

} // namespace quorval::shop_json
