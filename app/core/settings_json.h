#pragma once

// Reading and writing the settings store's JSON values; shared by the
// settings store's own sources only.

#include "core/key_value_store.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace quorval::settings_json {

using Json = nlohmann::ordered_json;

enum class Shape { object, arrayOfObjects };

// An absent key or an empty text is no value; a value of another type, text
// that is not JSON or JSON of another shape is a failure.
struct Read {
    enum class State { absent, present, failed };
    State state = State::absent;
    Json value;

    bool failed() const { return state == State::failed; }
    bool present() const { return state == State::present; }
};

Read readJson(const KeyValueStore& store, const QString& key, Shape shape);

// The JSON text of `value`, or none with the reason when the encoder
// refuses it (text that is not UTF-8).
std::optional<QString> jsonText(const Json& value, QString& why);

// Writes the JSON text of `value`; a value the encoder refuses is a failure
// like any failed write.
StoreWrite writeJson(KeyValueStore& store, const QString& key, const Json& value);

// A JSON value as text: a string as it is, anything else as its JSON.
QString jsonToText(const Json& value);

inline QString storeUnavailable(const QString& why)
{
    return QStringLiteral("the key-value store cannot be opened: ") + why;
}

} // namespace quorval::settings_json
