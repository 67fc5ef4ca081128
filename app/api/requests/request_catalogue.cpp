/*
 * Turns a table entry into what sendOperation needs: the path with its segments filled in, the
 * request options, and the target under which harmful calls are joined. The path has to be built
 * first, because the target contains it.
 */
#include "api/requests/request_catalogue.h"

#include <stdexcept>

namespace quorval {

std::string operationPath(const OperationEntry& entry, const std::vector<std::string>& segments)
{
    std::string path;
    const std::string_view pattern = entry.path;
    auto next = segments.begin();
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        if (open == std::string_view::npos) {
            path.append(pattern.substr(at));
            break;
        }
        // For "/confirm/order/{id}" and the segment "7", open is 15 and close is 18;
        // "/confirm/order/7" is built, and at becomes 19, the pattern's length, which ends the
        // loop.
        const std::size_t close = pattern.find('}', open);
        // Too few segments or an unclosed brace throw here and surplus segments throw after the
        // loop, so a mismatch stops the call before anything is sent.
        if (close == std::string_view::npos || next == segments.end())
            throw std::logic_error("path segments do not fit " + std::string(entry.name));
        path.append(pattern.substr(at, open - at));
        path.append(encodePathSegment(*next++));
        at = close + 1;
    }
    if (next != segments.end())
        throw std::logic_error("path segments do not fit " + std::string(entry.name));
    return path;
}

RequestOptions operationOptions(const OperationEntry& entry)
{
    // The harmful flag is not an option: sendOperation reads it from the entry itself.
    RequestOptions options;
    options.requiresAuth = entry.requiresAuth;
    options.retry = entry.retry;
    options.repeat = entry.repeat;
    return options;
}

std::string operationTarget(
    const OperationEntry& entry, const std::string& path, const std::optional<nlohmann::ordered_json>& body)
{
    // Creating an order for 2 of product p1 gives: OrderApi.createOrder /order product_id="p1"
    // amount=2. The name separates operations that share a path.
    std::string target = std::string(entry.name) + ' ' + path;
    std::string_view keys = entry.target;
    while (!keys.empty()) {
        const std::size_t blank = keys.find(' ');
        const std::string key(keys.substr(0, blank));
        // After the last key blank is npos, so key took the whole rest and the empty view ends the
        // loop.
        keys = blank == std::string_view::npos ? std::string_view() : keys.substr(blank + 1);
        // Each value in its JSON form, so that no text can pass for another
        // key's value; an absent key is told from an empty one.
        const bool present = body && body->is_object() && body->contains(key);
        target += ' ' + key + '=' + (present ? body->at(key).dump() : std::string("-"));
    }
    return target;
}

} // namespace quorval
