#pragma once

// The configuration as the app stores and passes it: base64 (standard
// alphabet, padded) of the UTF-8 bytes of one JSON object. The JSON library
// keeps every object's key order and tells integers from reals, so a decode
// followed by an encode hands the core back what the backend sent.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quorval {

using Json = nlohmann::ordered_json;

// A decoded configuration, or why the text is not one. The reason never
// quotes the text: the configuration carries the user's credentials.
struct DecodedConfig {
    std::optional<Json> config;
    std::string error;

    explicit operator bool() const { return config.has_value(); }
};

// A configuration with a value inside more than deepestJsonNesting lists
// and maps (core/json_read.h) is refused with this reason.
inline constexpr std::string_view kConfigTooDeep = "configuration is nested too deeply";

DecodedConfig decodeConfigText(const QString& text);
QString encodeConfigText(const Json& config);

// The steps below decodeConfigText, for callers that hold the bytes.
std::optional<std::string> decodeBase64Strict(std::string_view text);
bool isWellFormedUtf8(std::string_view bytes);

} // namespace quorval
