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
        const std::size_t close = pattern.find('}', open);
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
    RequestOptions options;
    options.requiresAuth = entry.requiresAuth;
    options.retry = entry.retry;
    options.repeat = entry.repeat;
    return options;
}

} // namespace quorval
