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
    // The session the call ran for ended before it did: whatever it got is
    // for nobody, and nothing of it is to be written or shown.
    bool sessionEnded = false;

    static RequestResult ok(T value) { return RequestResult {std::move(value), std::nullopt, true}; }
    static RequestResult failure(std::string text) { return RequestResult {std::nullopt, std::move(text), false}; }
    static RequestResult ended() { return RequestResult {std::nullopt, std::nullopt, false, true}; }
    // A failure that is the caller's to report (not a dropped answer).
    bool failed() const { return !success && !sessionEnded; }

    bool operator==(const RequestResult&) const = default;
};

} // namespace quorval
