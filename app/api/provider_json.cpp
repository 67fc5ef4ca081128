/*
 * Turns loosely typed JSON into C++ and Qt values, with nullopt, nullptr or an empty value where
 * the kind does not fit. The scalar readers take pointers, so a field lookup that found nothing
 * can be passed straight in. For service results, successData relies on isSuccess before it looks
 * up the data. The list helpers return copies of the elements.
 */
#include "api/provider_json.h"

#include <QJsonDocument>

#include <cmath>

namespace quorval::provider_json {

std::optional<std::int64_t> integerOf(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double real = value->get<double>();
        // Casting a double outside the int64 range is undefined, and that range ends near
        // 9.223e18, so NaN, infinities and magnitudes above 9.2e18 read as absent. Otherwise the
        // fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(real) || std::fabs(real) > 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(real);
    }
    return std::nullopt;
}

std::optional<double> realOf(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> boolOf(const Json* value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

QString textOf(const Json& value)
{
    return QString::fromStdString(jsonTextForm(value));
}

QVariant toVariant(const Json& value)
{
    // A JSON document in Qt has an array or object at its root, so a bare value is wrapped first:
    // 5 is parsed as [5] and taken back out as the first element. A failed parse leaves the list
    // empty and gives an invalid QVariant.
    const QByteArray text = QByteArray::fromStdString("[" + value.dump() + "]");
    const QVariantList wrapped = QJsonDocument::fromJson(text).toVariant().toList();
    return wrapped.isEmpty() ? QVariant() : wrapped.front();
}

std::int64_t ratePercent(double rate)
{
    // A rate of 0.125 becomes 12.5 and rounds to 13; -0.125 gives -13.
    return static_cast<std::int64_t>(std::llround(rate * 100.0));
}

bool isSuccess(const Json& result)
{
    const Json* code = read::field(result, "code");
    return code && code->is_number_integer() && code->get<std::int64_t>() == 0;
}

// The pointer refers into the result, which must outlive it.
const Json* successData(const Json& result)
{
    return isSuccess(result) ? read::field(result, "data") : nullptr;
}

std::string messageText(const Json& result, const char* fallback)
{
    const Json* message = read::field(result, "message");
    const std::string text = message && !message->is_null() ? jsonTextForm(*message) : std::string();
    // A missing, null or empty message ends up as the fallback.
    return text.empty() ? std::string(fallback) : text;
}

Json mapOrEmpty(const Json& item)
{
    return item.is_object() ? item : Json::object();
}

std::vector<Json> mapsOf(const Json* list)
{
    std::vector<Json> maps;
    // Elements that are not maps become empty maps instead of being dropped, so positions still
    // match the source list.
    if (list && list->is_array())
        for (const Json& item : *list)
            maps.push_back(mapOrEmpty(item));
    return maps;
}

std::optional<std::vector<Json>> namedMapsOf(const Json* list, std::string_view key)
{
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<Json> maps;
    for (const Json& item : *list) {
        const Json* name = item.is_object() ? read::field(item, key) : nullptr;
        const bool named = name
            && ((name->is_number() && name->get<double>() != 0)
                || (name->is_string() && !name->get_ref<const std::string&>().empty()));
        if (named)
            maps.push_back(item);
    }
    // An empty input list gives an empty vector, which means no rows; nullopt is for a non-empty
    // list in which no entry was named.
    if (maps.empty() && !list->empty())
        return std::nullopt;
    return maps;
}

std::optional<std::vector<Json>> storedList(const std::optional<Json>& stored)
{
    // An empty stored list counts as nothing stored, unlike the empty answer namedMapsOf accepts.
    if (!stored || !stored->is_array() || stored->empty())
        return std::nullopt;
    return std::vector<Json>(stored->begin(), stored->end());
}

Json arrayOf(const std::vector<Json>& list)
{
    Json array = Json::array();
    for (const Json& item : list)
        array.push_back(item);
    return array;
}

} // namespace quorval::provider_json
