/*
 * Turns a good fake answer into a chosen bad one. misshape() picks the change: five shapes rewrite
 * the JSON under "data" through withData() and a recursive function, one cuts the body, and the
 * others replace the whole answer. reshapeTo() binds a shape into a callable, and one name table
 * serves the list of shapes and the lookups in both directions.
 */
#include "fakes/fake_wrong_shapes.h"

#include <array>
#include <string>
#include <utility>

namespace fakes {

namespace {

// A shape without a row here is named "unknown" and is absent from allWrongShapes(). The count
// must equal the rows: a larger one would add an entry for the first enumerator with an empty
// name.
constexpr std::array<std::pair<WrongShape, std::string_view>, 9> kNames {{
    {WrongShape::nullValues, "null-values"},
    {WrongShape::missingKeys, "missing-keys"},
    {WrongShape::numbersAsText, "numbers-as-text"},
    {WrongShape::listForMap, "list-for-map"},
    {WrongShape::mapForList, "map-for-list"},
    {WrongShape::emptyBody, "empty-body"},
    {WrongShape::notJson, "not-json"},
    {WrongShape::truncated, "truncated"},
    {WrongShape::htmlError, "html-500"},
}};

// Recurses through maps and lists and replaces only the leaves: {"a":[1,{"b":"x"}]} becomes
// {"a":[null,{"b":null}]}. Empty containers stay empty.
Json nulled(const Json& value)
{
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, member] : value.items())
            map[key] = nulled(member);
        return map;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& element : value)
            list.push_back(nulled(element));
        return list;
    }
    return nullptr;
}

// Drops plain values only where they are members of a map; plain elements of a list stay:
// {"id":7,"tags":["a",{"n":1}]} becomes {"tags":["a",{}]}.
Json withoutPlainValues(const Json& value)
{
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, member] : value.items())
            if (member.is_structured())
                map[key] = withoutPlainValues(member);
        return map;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& element : value)
            list.push_back(withoutPlainValues(element));
        return list;
    }
    return value;
}

// Text, booleans and nulls pass unchanged: {"n":1.5,"ok":true} becomes {"n":"1.5","ok":true}.
Json numbersAsText(const Json& value)
{
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, member] : value.items())
            map[key] = numbersAsText(member);
        return map;
    }
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& element : value)
            list.push_back(numbersAsText(element));
        return list;
    }
    return value.is_number() ? Json(value.dump()) : value;
}

// Iterating a JSON map yields its values, so the same loop serves maps and lists and the keys are
// lost: {"a":1,"b":{"c":2}} becomes [1,[2]].
Json listsForMaps(const Json& value)
{
    if (!value.is_structured())
        return value;
    Json list = Json::array();
    for (const Json& member : value)
        list.push_back(listsForMaps(member));
    return list;
}

// Nested lists change too, each counting from zero: [5,[6]] becomes {"0":5,"1":{"0":6}}.
Json mapsForLists(const Json& value)
{
    if (value.is_object()) {
        Json map = Json::object();
        for (const auto& [key, member] : value.items())
            map[key] = mapsForLists(member);
        return map;
    }
    if (value.is_array()) {
        Json map = Json::object();
        std::size_t index = 0;
        for (const Json& element : value)
            map[std::to_string(index++)] = mapsForLists(element);
        return map;
    }
    return value;
}

FakeAnswer withData(FakeAnswer answer, Json (*change)(const Json&))
{
    // With exceptions off, a body that does not parse gives a discarded value, which is no object,
    // so the answer goes back untouched.
    Json envelope = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
    if (!envelope.is_object())
        return answer;
    // The check matters because operator[] would insert a null "data" into an envelope that has
    // none.
    if (envelope.contains("data"))
        envelope["data"] = change(envelope["data"]);
    answer.body = QByteArray::fromStdString(envelope.dump());
    return answer;
}

} // namespace

const std::vector<WrongShape>& allWrongShapes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<WrongShape> shapes = [] {
        std::vector<WrongShape> list;
        for (const auto& [shape, name] : kNames)
            list.push_back(shape);
        return list;
    }();
    return shapes;
}

std::string_view wrongShapeName(WrongShape shape)
{
    for (const auto& [known, name] : kNames)
        if (known == shape)
            return name;
    return "unknown";
}

std::optional<WrongShape> wrongShapeNamed(std::string_view name)
{
    for (const auto& [shape, known] : kNames)
        if (known == name)
            return shape;
    return std::nullopt;
}

FakeAnswer misshape(FakeAnswer good, WrongShape shape)
{
    // Other kinds of answer pass through unchanged, whatever the shape.
    if (good.kind != FakeAnswer::Kind::respond)
        return good;
    switch (shape) {
    case WrongShape::nullValues:
        return withData(std::move(good), &nulled);
    case WrongShape::missingKeys:
        return withData(std::move(good), &withoutPlainValues);
    case WrongShape::numbersAsText:
        return withData(std::move(good), &numbersAsText);
    case WrongShape::listForMap:
        return withData(std::move(good), &listsForMaps);
    case WrongShape::mapForList:
        return withData(std::move(good), &mapsForLists);
    case WrongShape::emptyBody:
        return FakeAnswer::raw(200, QByteArray());
    case WrongShape::notJson:
        return FakeAnswer::raw(200, "Service temporarily unavailable, try again later.", "text/plain");
    case WrongShape::truncated:
        // Integer division rounds down: 11 bytes leave 5, and an empty body stays empty. The rest
        // of the answer is kept.
        good.body.truncate(good.body.size() / 2);
        return good;
    case WrongShape::htmlError:
        return FakeAnswer::raw(500,
            "<!DOCTYPE html><html><head><title>500 Internal Server Error</title></head>"
            "<body><h1>Internal Server Error</h1><p>The proxy could not reach the backend.</p></body></html>",
            "text/html");
    }
    return good;
}

FakeReshape reshapeTo(WrongShape shape)
{
    // The shape is captured by value, so the callable may outlive this call.
    return [shape](FakeAnswer good) { return misshape(std::move(good), shape); };
}

} // namespace fakes
