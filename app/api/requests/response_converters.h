#pragma once

// The kinds of response converter the request classes use on an answer's
// "data". The request core runs a converter only when "data" is present and
// not null; a converter that throws a record-read failure makes the answer
// "Invalid response format from server".

#include "api/records/api_response.h"
#include "core/json_read.h"

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorval::convert {

// "data" must be a map, read by the record's reader.
template <typename R> R record(const Json& data)
{
    return R::fromJson(read::object(data, "\"data\""));
}

// "data" must be a map and is handed on as it is.
Json map(const Json& data);

// The elements of the list under `key` of a map, or of a bare list; any
// other data gives no elements. Every element must be a map.
const Json* listUnder(const Json& data, const std::string& key);

template <typename R> std::function<std::vector<R>(const Json&)> recordsUnder(std::string key)
{
    return [key = std::move(key)](const Json& data) {
        std::vector<R> records;
        if (const Json* list = listUnder(data, key)) {
            records.reserve(list->size());
            for (const Json& element : *list)
                records.push_back(R::fromJson(read::object(element, "a list element")));
        }
        return records;
    };
}

// "data" must be a map; its "config" text, empty when absent.
std::string configText(const Json& data);

// "data" is not looked at; the caller drops it from the answer.
inline std::monostate nothing(const Json&)
{
    return {};
}

} // namespace quorval::convert
