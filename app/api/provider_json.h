#pragma once

// Lenient readers of the backend's maps for ApiProvider: a value of the
// wrong kind reads as absent, so the caller keeps what it had.

#include "core/json_read.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorval::provider_json {

// A number (integer or real, truncated) as an integer.
std::optional<std::int64_t> integerOf(const Json* value);
std::optional<double> realOf(const Json* value);
std::optional<bool> boolOf(const Json* value);
// A value's text form (a string as it is).
QString textOf(const Json& value);
// The value as QML sees it: maps, lists, texts, numbers, bools, null.
QVariant toVariant(const Json& value);
// A number × 100, rounded halves away from zero.
std::int64_t ratePercent(double rate);

// --- Service result maps ------------------------------------------------

// "code" is exactly the integer 0.
bool isSuccess(const Json& result);
// The result's "data" when the call succeeded and sent some.
const Json* successData(const Json& result);
// The result's "message" as text, or the fallback when it has none.
std::string messageText(const Json& result, const char* fallback);

// --- Lists of maps -------------------------------------------------------

// A map with text keys passes; anything else becomes an empty map.
Json mapOrEmpty(const Json& item);
// The elements of a list, each a map; none when it is not a list.
std::vector<Json> mapsOf(const Json* list);
// The maps of a list answer a screen can show: those whose `key` holds a
// non-blank text or a number other than 0. None when the answer held no list, or when
// each of its entries lacks the key: a list of nameless rows is no list,
// and the one on show stays.
std::optional<std::vector<Json>> namedMapsOf(const Json* list, std::string_view key);
// A list the settings store holds, when it holds a non-empty one.
std::optional<std::vector<Json>> storedList(const std::optional<Json>& stored);
Json arrayOf(const std::vector<Json>& list);

} // namespace quorval::provider_json
