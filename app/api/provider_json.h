#pragma once

// Lenient readers of the backend's maps for ApiProvider: a value of the
// wrong kind reads as absent, so the caller keeps what it had.

#include "core/json_read.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string_view>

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

} // namespace quorval::provider_json
