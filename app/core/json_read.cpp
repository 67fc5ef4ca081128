/*
 * Turns JSON text into values, and values into the fields of records. Parsing drives a builder
 * through the library's event callbacks; the builder keeps a stack of open lists and maps, and a
 * false from one callback ends the reading. The keyed readers then look a member up through one
 * function that treats missing and null alike, check its kind, and either return it, return the
 * default or throw. Date readers fetch the text the same way and pass it to the date parsers. Keys
 * a record does not read can be gathered on reading and appended again on writing, so they survive
 * the round trip.
 */
#include "core/json_read.h"

#include "core/app_exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace quorval {

namespace {

std::string quoted(std::string_view key)
{
    std::string result = "\"";
    result += key;
    result += '"';
    return result;
}

// Callers rely on this not returning: after a failed check they go straight on to use the value,
// or end without a return statement.
[[noreturn]] void wrongKind(std::string_view key, std::string_view expected)
{
    throw RecordTypeError(std::string("expected ") + std::string(expected) + " for " + quoted(key));
}

std::int64_t checkedInteger(const Json& value, std::string_view key)
{
    // The unsigned test comes first because the parser stores non-negative literals as unsigned
    // and is_number_integer is true for those too. Without it 9223372036854775808, one past the
    // signed maximum, would turn into a negative number instead of failing. A real is refused even
    // when whole: 30.0 is not an integer here.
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
    // Integers skip the trip through double, which would round values beyond 2^53.
    if (value.is_number_integer())
        return checkedInteger(value, key);
    if (!value.is_number_float())
        wrongKind(key, "a number");
    // Truncated before the range test, so 2.9 gives 2 and -2.9 gives -2. NaN and infinity fail
    // isfinite, and -2^63 itself still passes; casting anything outside that range would be
    // undefined behaviour.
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
    // to_chars gives the shortest text that reads back as the same double, so 30.0 comes out as
    // "30" and needs ".0" added. Text such as "1e+30" already shows that it is a real, and the "n"
    // catches both "nan" and "inf".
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
    // The replace handler puts the Unicode replacement character where a nested string is not
    // valid UTF-8; the default handler would throw.
    default:
        // Integers and booleans dump as their text; lists and maps as JSON.
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

namespace {

// The member at a place: the object's own operator[] takes keys.
template <typename Members> auto& entry(Members& members, std::size_t i)
{
    return *(members.begin() + static_cast<std::ptrdiff_t>(i));
}

// Builds the value as the parser reads it. The library's own builder finds
// each key's place by searching the object's keys so far, so an object of n
// members costs n * n; here each open object keeps an index of its keys
// once it is wide enough for one to pay, and members go straight to the
// end. A repeated key keeps its first place and takes the last value, as
// the library's own reading does.
class BoundedBuilder {
public:
    // Keeps a reference, so the result must outlive the builder: the failure reasons are written
    // straight into it.
    explicit BoundedBuilder(BoundedJson& result)
        : result_(result)
    {
    }

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
    bool string(std::string& value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // The key waits in its own container's entry until the value is placed. In {"a":{"b":1}} the
    // outer entry holds "a" while the inner one takes "b", so nesting does not overwrite it.
    bool key(std::string& key)
    {
        open_.back().key = std::move(key);
        return true;
    }

    // Returning false makes the parser stop without throwing. A number such as 1e999 arrives as an
    // out-of-range error, so the result then has no value, no byte and no depth flag.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // A number past what a double holds is no parse error with a
        // position: not an answer to read either way.
        if (const auto* parseError = dynamic_cast<const Json::parse_error*>(&error))
            result_.errorByte = parseError->byte;
        return false;
    }

    // Moves the root out, so it is to be called once, after a parse that succeeded.
    Json take() { return std::move(root_); }

private:
    // Below this many members a look along the keys is cheaper than an index.
    static constexpr std::size_t kIndexedWidth = 32;

    // A list or map still being read. The index maps a key to its position among the members;
    // positions stay true because members are only appended or assigned in place. An empty index
    // means that it has not been built yet.
    struct Open {
        Json value;
        std::string key;
        std::unordered_map<std::string, std::size_t> index;
    };

    // A value inside more than deepestJsonNesting lists and maps ends the
    // reading, so a level too deep is never built.
    bool admits()
    {
        // The count is of containers open around the new value. With 64 open, a 65th may still
        // start and stay empty; with 65 open, whatever comes next inside is refused.
        if (open_.size() <= static_cast<std::size_t>(deepestJsonNesting))
            return true;
        result_.tooDeep = true;
        return false;
    }

    bool open(Json container)
    {
        if (!admits())
            return false;
        open_.push_back({std::move(container), {}, {}});
        return true;
    }

    bool close()
    {
        // The finished value is moved out before the pop destroys its entry, and the pop makes the
        // parent the last entry, which is where place puts it. No depth test is needed, as the
        // container passed it when it was opened.
        Json value = std::move(open_.back().value);
        open_.pop_back();
        return place(std::move(value));
    }

    bool add(Json value) { return admits() && place(std::move(value)); }

    bool place(Json value)
    {
        // Nothing is open, so this is the outermost value of the text.
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Open& parent = open_.back();
        if (parent.value.is_array()) {
            parent.value.get_ref<Json::array_t&>().push_back(std::move(value));
            return true;
        }
        auto& members = parent.value.get_ref<Json::object_t&>();
        if (const std::optional<std::size_t> at = placeOf(parent, members)) {
            entry(members, *at).second = std::move(value);
            return true;
        }
        // The index is built when the 32nd member arrives: the 31 present get positions 0 to 30
        // and the new one 31. From then on it must gain every new key, since placeOf trusts a
        // non-empty index alone. The key is copied into the index here, before the append below
        // moves it away.
        if (!parent.index.empty() || members.size() + 1 == kIndexedWidth) {
            if (parent.index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i)
                    parent.index.emplace(entry(members, i).first, i);
            }
            parent.index.emplace(parent.key, members.size());
        }
        // Past the library's own search: the key is known to be new.
        members.emplace_back(std::move(parent.key), std::move(value));
        return true;
    }

    static std::optional<std::size_t> placeOf(const Open& parent, const Json::object_t& members)
    {
        if (!parent.index.empty()) {
            const auto found = parent.index.find(parent.key);
            return found == parent.index.end() ? std::nullopt : std::optional<std::size_t>(found->second);
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (entry(members, i).first == parent.key)
                return i;
        }
        return std::nullopt;
    }

    BoundedJson& result_;
    std::vector<Open> open_;
    Json root_;
};

} // namespace

BoundedJson parseBoundedJson(std::string_view text)
{
    BoundedJson result;
    BoundedBuilder builder(result);
    try {
        // Anything but white space after the value is an error too, so "{} x" gives no value. When
        // the reading stops early the half-built tree stays in the builder and is dropped with it.
        if (Json::sax_parse(text, &builder) && !result.tooDeep)
            result.value = builder.take();
    } catch (const Json::exception&) {
        // Nothing the reading throws is an answer to read.
        result.value.reset();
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
    // from_chars accepts a minus but no plus, so the plus is taken off by hand. The test for a
    // minus after it keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the first catches a value outside 64 bits or no digits at all, the
    // second trailing characters, as in "12a", where from_chars succeeds with 12.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace read {

// The pointer leads into the map, so it holds only while the map lives unchanged. A value that is
// no object counts as having no members, so the optional readers answer absent for it instead of
// throwing; check with object first where that matters.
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

// Hands back the same reference it was given, not a copy, so it can wrap an argument in place.
const Json& object(const Json& value, std::string_view what)
{
    if (!value.is_object())
        throw RecordTypeError("expected a map for " + std::string(what));
    return value;
}

// Does not throw for the kind of value: 12 reads as "12". The default stands in for a missing or
// null member, not for an empty string, which is returned as it is.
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

// A missing or null member fails with the same error as one of the wrong kind.
std::string requiredString(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    if (!value)
        wrongKind(key, "a string");
    return *value;
}

// The default covers absence alone. A real such as 3.0 still throws here, while numberAsInt reads
// it as 3.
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

// Integers are accepted as well, so 30 reads as 30.0; beyond 2^53 they may be rounded.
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

// No conversion is made: 0, 1 and "true" throw.
std::optional<bool> optBoolean(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

// The elements are copied in full, so the result does not depend on the map afterwards. Null
// elements are kept.
std::vector<Json> list(const Json& map, std::string_view key)
{
    const Json* value = field(map, key);
    if (!value)
        return {};
    if (!value->is_array())
        wrongKind(key, "a list");
    return std::vector<Json>(value->begin(), value->end());
}

// One element that is no map, null included, fails the whole list.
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
    // The string is kept in a named local because the view passed to the parser points into it.
    const auto value = optString(map, key);
    return parseUtcDate(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

// Going through the text form means that a number under the key raises no kind error; the date
// parser decides what to make of its digits.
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

// An empty string is not absence here: it goes to the parser like any other text, and text that
// does not parse throws.
DateTime plainDate(const Json& map, std::string_view key)
{
    const auto value = optString(map, key);
    if (!value)
        return DateTime::nowLocal();
    if (auto parsed = parseIsoDateTime(*value))
        return *parsed;
    throw RecordFormatError("Invalid date format: " + *value);
}

// Lenient about the text but not about the kind: an unreadable string gives none, while a number
// still throws.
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

// With "id" listed, {"id":1,"x":null} gives {"x":null}. A value that is no object gives an empty
// one, so the result can be passed to write::unlisted as it is.
Json unlisted(const Json& map, std::initializer_list<std::string_view> listed)
{
    Json kept = Json::object();
    if (!map.is_object())
        return kept;
    // The keys of a map are distinct already: appended without the object's
    // search of its keys, which would cost the map's width for each one.
    auto& members = kept.get_ref<Json::object_t&>();
    for (const auto& [key, value] : map.items())
        if (std::find(listed.begin(), listed.end(), std::string_view(key)) == listed.end())
            members.emplace_back(key, value);
    return kept;
}

} // namespace read

namespace write {

void unlisted(Json& map, const Json& kept)
{
    // Returns before the map is touched, so a null map stays null when there is nothing to add.
    if (!kept.is_object() || kept.empty())
        return;
    if (map.is_null())
        map = Json::object();
    // Throws the library's type error if the map is neither null nor an object.
    auto& members = map.get_ref<Json::object_t&>();
    // Only the record's own keys, which stand before any kept one, can
    // clash with a kept key; the kept keys are distinct among themselves.
    const std::size_t own = members.size();
    for (const auto& item : kept.items()) {
        const std::string& key = item.key();
        // Worked out afresh on each turn, because an append may move the members to new storage
        // and invalidate older iterators. With own keys id and name and kept keys name and x, the
        // search covers the first two, skips name and appends x.
        const auto ownEnd = members.begin() + static_cast<std::ptrdiff_t>(own);
        const bool written
            = std::any_of(members.begin(), ownEnd, [&key](const auto& entry) { return entry.first == key; });
        if (!written)
            members.emplace_back(key, item.value());
    }
}

} // namespace write

} // namespace quorval
