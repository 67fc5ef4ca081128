#pragma once

// What the guarded calls of ApiProvider hand to screens. Made only by the
// guard itself, through ok() and failure(). An action without a value uses
// RequestResult<std::monostate>.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorval {

template <typename T> struct RequestResult {
    std::optional<T> data;
    std::optional<std::string> error;
    bool success = false;

    static RequestResult ok(T value) { return RequestResult {std::move(value), std::nullopt, true}; }
    static RequestResult failure(std::string text) { return RequestResult {std::nullopt, std::move(text), false}; }

    bool operator==(const RequestResult&) const = default;
};

} // namespace quorval
