#pragma once

// Read-only access to the configuration's JSON, for the model and its
// validation alike.

#include "connection/config/config_text.h"

#include <string>

namespace quorval::config_json {

// The member `key` of an object; null when it is missing or `object` is no
// object.
inline const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The text of a string value; null for a missing, non-string or empty one.
inline const std::string* nonEmptyString(const Json* value)
{
    if (!value || !value->is_string())
        return nullptr;
    const auto& text = value->get_ref<const std::string&>();
    return text.empty() ? nullptr : &text;
}

} // namespace quorval::config_json
