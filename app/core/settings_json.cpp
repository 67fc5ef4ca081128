/*
 * Turns JSON values into stored text and back for the settings store. Reading tells an absent
 * value from a damaged one and checks the shape, so loaders can use the result without looking
 * again. Writing encodes first and reaches the store only with valid text.
 */
#include "core/settings_json.h"

#include "core/json_read.h"

namespace quorval::settings_json {

Read readJson(const KeyValueStore& store, const QString& key, Shape shape)
{
    const StoreRead<QString> text = store.getString(key);
    if (text.isAbsent())
        return {};
    if (text.isWrongType())
        return {Read::State::failed, {}};
    if (text.value().isEmpty())
        return {};
    // The same reader as every answer: a stored copy is read as fast.
    std::optional<Json> parsed = parseJsonText(text.value().toStdString());
    if (!parsed)
        return {Read::State::failed, {}};
    Json value = std::move(*parsed);
    if (shape == Shape::object && !value.is_object())
        return {Read::State::failed, {}};
    if (shape == Shape::arrayOfObjects) {
        if (!value.is_array())
            return {Read::State::failed, {}};
        for (const Json& entry : value) {
            // One entry that is not an object fails the whole list.
            if (!entry.is_object())
                return {Read::State::failed, {}};
        }
    }
    return {Read::State::present, std::move(value)};
}

std::optional<QString> jsonText(const Json& value, QString& why)
{
    try {
        // dump throws on text that is not UTF-8; the catch turns that into a reason.
        return QString::fromStdString(value.dump());
    } catch (const nlohmann::json::exception& error) {
        why = QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

StoreWrite writeJson(KeyValueStore& store, const QString& key, const Json& value)
{
    QString why;
    const std::optional<QString> text = jsonText(value, why);
    if (!text)
        return KeyValueStore::resolved(StoreStatus::failure(why));
    return store.setString(key, *text);
}

QString jsonToText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Unlike jsonText this cannot fail on bad UTF-8: the replace handler puts a replacement
    // character in its place.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace quorval::settings_json
