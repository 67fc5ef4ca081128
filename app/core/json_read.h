#pragma once

// The app's one set of JSON readers. The reading kinds of the backend's
// records: a missing key and a key whose value is null are both absent and
// give the field's default; a value of the wrong kind throws
// RecordTypeError, an unreadable date text RecordFormatError, so a
// malformed record spoils the whole answer rather than yielding a
// half-filled record. And the plain look-ups that read the tunnel
// configuration, which answer null where a record reader would throw.

#include "core/utc_date.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorval {

using Json = nlohmann::ordered_json;

// The text form of any value: a string as it is, numbers in decimal (a real
// always with a fraction or exponent, 30.0), true/false, null, and lists
// and maps as compact JSON.
std::string jsonTextForm(const Json& value);

// JSON text as the client reads the backend's answers: none for text that
// is not JSON, and for text with a value inside more than
// deepestJsonNesting lists and maps. Copying, comparing and writing a value
// recurse once per level, so a deep enough one would overflow the stack.
inline constexpr int deepestJsonNesting = 64;
std::optional<Json> parseJsonText(std::string_view text);

// The same reading with its reason: the value, or whether the text was
// nested too deeply, or the byte at which it stopped being JSON.
struct BoundedJson {
    std::optional<Json> value;
    bool tooDeep = false;
    std::optional<std::size_t> errorByte;
};
BoundedJson parseBoundedJson(std::string_view text);

// A decimal integer with an optional sign (surrounding white space allowed);
// none for anything else or a value outside 64 bits.
std::optional<std::int64_t> parseDecimalInt(std::string_view text);

namespace read {

// The value under key, or null when absent.
const Json* field(const Json& map, std::string_view key);

// The member `key` of an object as it stands, a null value included; null
// when it is missing or `object` is no object.
inline const Json* member(const Json& object, std::string_view key)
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

// A value of the integer kind, named `what` in the failure.
std::int64_t integerValue(const Json& value, std::string_view what);

// The value must be a JSON object (a record's map).
const Json& object(const Json& value, std::string_view what);

// text: any value in its text form.
std::string text(const Json& map, std::string_view key, std::string_view absent = "");
std::optional<std::string> optText(const Json& map, std::string_view key);

// string: a JSON string.
std::string string(const Json& map, std::string_view key, std::string_view absent = "");
std::optional<std::string> optString(const Json& map, std::string_view key);
std::string requiredString(const Json& map, std::string_view key);

// integer: a JSON integer that fits 64 bits.
std::int64_t integer(const Json& map, std::string_view key, std::int64_t absent = 0);
std::optional<std::int64_t> optInteger(const Json& map, std::string_view key);
std::int64_t requiredInteger(const Json& map, std::string_view key);

// number as integer: any number, the fraction dropped toward zero.
std::int64_t numberAsInt(const Json& map, std::string_view key, std::int64_t absent = 0);
std::optional<std::int64_t> optNumberAsInt(const Json& map, std::string_view key);

// number as real.
double real(const Json& map, std::string_view key, double absent = 0.0);

// boolean: true or false.
bool boolean(const Json& map, std::string_view key, bool absent = false);
std::optional<bool> optBoolean(const Json& map, std::string_view key);

// The entries of `map` whose keys are not among `listed`, in their order
// and with their values as sent (null included). A record keeps them so
// that its written map still carries what the backend sent besides the
// keys the record reads.
Json unlisted(const Json& map, std::initializer_list<std::string_view> listed);

// A list; absent gives an empty one.
std::vector<Json> list(const Json& map, std::string_view key);
// A list whose elements must all be maps.
std::vector<Json> mapList(const Json& map, std::string_view key);

// UTC date of a JSON string (parseUtcDate; absent is now).
DateTime utcDate(const Json& map, std::string_view key);
// UTC date of the value's text form.
DateTime utcDateFromText(const Json& map, std::string_view key);
// Optional UTC date of the value's text form (tryParseUtcDate).
std::optional<DateTime> optUtcDateFromText(const Json& map, std::string_view key);
// Plain date: absent is the current local time; the value must be a string
// that parses unchanged (zone-less is local time).
DateTime plainDate(const Json& map, std::string_view key);
// Optional plain date whose value must be a string; empty or unparsable
// text gives none.
std::optional<DateTime> optPlainDate(const Json& map, std::string_view key);
// Optional plain date of the value's text form.
std::optional<DateTime> optPlainDateFromText(const Json& map, std::string_view key);

} // namespace read

namespace write {

inline Json date(const DateTime& value)
{
    return value.toIsoString();
}

inline Json date(const std::optional<DateTime>& value)
{
    return value ? Json(value->toIsoString()) : Json(nullptr);
}

// Writes an optional field only when it has a value.
template <typename T> void optional(Json& map, const char* key, const std::optional<T>& value)
{
    if (value)
        map[key] = *value;
}

// The kept entries after the record's own keys; a key the record wrote
// stays as written.
void unlisted(Json& map, const Json& kept);

inline void optionalDate(Json& map, const char* key, const std::optional<DateTime>& value)
{
    if (value)
        map[key] = value->toIsoString();
}

} // namespace write

} // namespace quorval
