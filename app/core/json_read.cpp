#include "core/json_read.h"

#include "core/app_exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorval {

namespace {

std::string quoted(std::string_view key)
{
    std::string result = "\"";
    result += key;
    result += '"';
    return result;
}

[[noreturn]] void wrongKind(std::string_view key, std::string_view expected)
{
    throw RecordTypeError(std::string("expected ") + std::string(expected) + " for " + quoted(key));
}

std::int64_t checkedInteger(const Json& value, std::string_view key)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            wrongKind(key, "an integer of 64 bits");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    wrongKind(key, "an integer");
}

std::int64_t truncatedNumber(const Json& value, std::string_view key)
{
    if (value.is_number_integer())
        return checkedInteger(value, key);
    if (!value.is_number_float())
        wrongKind(key, "a number");
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is exactly representable; anything at or beyond it has no int64.
    if (!std::isfinite(truncated) || truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        wrongKind(key, "a number within 64 bits");
    return static_cast<std::int64_t>(truncated);
}

std::string realText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string jsonTextForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get_ref<const std::string&>();
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::null:
        return "null";
    default:
        // Integers and booleans dump as their text; lists and maps as JSON.
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

BoundedJson parseBoundedJson(std::string_view text)
{
    BoundedJson result;
    // A level too deep is dropped as it opens, so it is never built.
    const auto keep = [&result](int depth, Json::parse_event_t, Json&) {
        if (depth <= deepestJsonNesting)
            return true;
        result.tooDeep = true;
        return false;
    };
    try {
        Json value = Json::parse(text, keep);
        if (!result.tooDeep && !value.is_discarded())
            result.value = std::move(value);
    } catch (const Json::parse_error& error) {
        result.errorByte = error.byte;
    } catch (const Json::exception&) {
        // A number past what a double holds: not an answer to read.
    }
    return result;
}

std::optional<Json> parseJsonText(std::string_view text)
{
    return parseBoundedJson(text).value;
}

std::optional<std::int64_t> parseDecimalInt(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace read {

const Json* field(const Json& map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::int64_t integerValue(const Json& value, std::string_view what)
{
    return checkedInteger(value, what);
}

const Json& object(const Json& value, std::string_view what)
{
    if (!value.is_object())
        throw RecordTypeError("expected a map for " + std::string(what));
    return value;
}

std::string text(const Json& map, std::string_view key, std::string_view absent)
{
    const Json* value = field(map, key);
    return value ? jsonTextForm(*value) : std::string(absent);
}

std::optional<std::string> optText(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    return jsonTextForm(*value);
}

std::string string(const Json& map, std::string_view key, std::string_view absent)
{
    const auto value = optString(map, key);
    return value ? *value : std::string(absent);
}

std::optional<std::string> optString(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a string");
    return value->get<std::string>();
}

std::string requiredString(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    if (!value)
        wrongKind(key, "a string");
    return *value;
}

std::int64_t integer(const Json& map, std::string_view key, std::int64_t absent)
{
    return optInteger(map, key).value_or(absent);
}

std::optional<std::int64_t> optInteger(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    return checkedInteger(*value, key);
}

std::int64_t requiredInteger(const Json& map, std::string_view key)
{
    const auto value = optInteger(map, key);
    if (!value)
        wrongKind(key, "an integer");
    return *value;
}

std::int64_t numberAsInt(const Json& map, std::string_view key, std::int64_t absent)
{
    return optNumberAsInt(map, key).value_or(absent);
}

std::optional<std::int64_t> optNumberAsInt(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    return truncatedNumber(*value, key);
}

double real(const Json& map, std::string_view key, double absent)
{
    const Json* value = field(map, key);
    if (!value)
        return absent;
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

bool boolean(const Json& map, std::string_view key, bool absent)
{
    return optBoolean(map, key).value_or(absent);
}

std::optional<bool> optBoolean(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

std::vector<Json> list(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return {};
    if (!value->is_array())
        wrongKind(key, "a list");
    return std::vector<Json>(value->begin(), value->end());
}

std::vector<Json> mapList(const Json& map, std::string_view key)
{
    auto items = list(map, key);
    for (const Json& item : items)
        if (!item.is_object())
            wrongKind(key, "a list of maps");
    return items;
}

DateTime utcDate(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    return parseUtcDate(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

DateTime utcDateFromText(const Json& map, std::string_view key)
{
    const auto value = optText(map, key);
    return parseUtcDate(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

std::optional<DateTime> optUtcDateFromText(const Json& map, std::string_view key)
{
    const auto value = optText(map, key);
    return tryParseUtcDate(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

DateTime plainDate(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    if (!value)
        return DateTime::nowLocal();
    if (auto parsed = parseIsoDateTime(*value))
        return *parsed;
    throw RecordFormatError("Invalid date format: " + *value);
}

std::optional<DateTime> optPlainDate(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    if (!value || value->empty())
        return std::nullopt;
    return parseIsoDateTime(*value);
}

std::optional<DateTime> optPlainDateFromText(const Json& map, std::string_view key)
{
    const auto value = optText(map, key);
    if (!value || value->empty())
        return std::nullopt;
    return parseIsoDateTime(*value);
}

Json unlisted(const Json& map, std::initializer_list<std::string_view> listed)
{
    Json kept = Json::object();
    if (!map.is_object())
        return kept;
    for (const auto& [key, value] : map.items())
        if (std::find(listed.begin(), listed.end(), std::string_view(key)) == listed.end())
            kept[key] = value;
    return kept;
}

} // namespace read

} // namespace quorval
