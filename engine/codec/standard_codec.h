#pragma once

// The engine's standard binary message format: one tag byte per value,
// little-endian, sizes below 254 in one byte, 254 + two bytes, 255 + four
// bytes, float64 aligned to 8 bytes from the start of the message.

#include "codec/encodable_value.h"

#include <optional>
#include <span>
#include <string>

namespace engine {

// Outcome of a decode: a value, or the reason the bytes were refused.
template <typename T> struct Decoded {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    static Decoded failure(std::string why) { return {std::nullopt, std::move(why)}; }
};

class StandardMessageCodec {
public:
    // Nesting deeper than this is refused, so hostile input cannot exhaust
    // the stack.
    static constexpr int kMaxDepth = 128;

    static EncodableBytes encode(const EncodableValue& value);
    // The whole buffer must be exactly one value.
    static Decoded<EncodableValue> decode(std::span<const std::uint8_t> bytes);
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;

    bool operator==(const MethodCall&) const = default;
};

// A method's answer as it travels back: success with a value, an error
// with code, optional message and details, or "not implemented", which is
// an empty reply.
struct MethodResponse {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    EncodableValue value; // success
    std::string code; // error
    std::optional<std::string> message;
    EncodableValue details;

    static MethodResponse success(EncodableValue v = {});
    static MethodResponse error(
        std::string code, std::optional<std::string> message = std::nullopt, EncodableValue details = {});
    static MethodResponse notImplemented();

    bool isSuccess() const { return kind == Kind::success; }
    bool isError() const { return kind == Kind::error; }
    bool isNotImplemented() const { return kind == Kind::notImplemented; }

    bool operator==(const MethodResponse&) const = default;
};

class StandardMethodCodec {
public:
    static EncodableBytes encodeMethodCall(const MethodCall& call);
    static Decoded<MethodCall> decodeMethodCall(std::span<const std::uint8_t> bytes);

    static EncodableBytes encodeSuccessEnvelope(const EncodableValue& value);
    static EncodableBytes encodeErrorEnvelope(
        const std::string& code, const std::optional<std::string>& message, const EncodableValue& details);
    // Not implemented encodes as an empty reply.
    static EncodableBytes encodeResponse(const MethodResponse& response);
    // An empty reply decodes as not implemented.
    static Decoded<MethodResponse> decodeResponse(std::span<const std::uint8_t> bytes);
};

} // namespace engine
