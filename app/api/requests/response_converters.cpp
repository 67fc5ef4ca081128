/*
 * Narrows an answer's "data" to the shape a request expects: map and configText insist on a map
 * through read::object, while listUnder reports a misfit as null.
 */
#include "api/requests/response_converters.h"

namespace quorval::convert {

Json map(const Json& data)
{
    return read::object(data, "\"data\"");
}

const Json* listUnder(const Json& data, const std::string& key)
{
    if (data.is_object()) {
        const auto it = data.find(key);
        if (it != data.end() && it->is_array())
            return &*it;
        return nullptr;
    }
    // A bare list is returned whatever the key; the pointer lives only as long as data.
    return data.is_array() ? &data : nullptr;
}

std::string configText(const Json& data)
{
    return read::string(read::object(data, "\"data\""), "config");
}

} // namespace quorval::convert
