// Each reading kind against every kind of JSON value, and the date readings
// against every kind of date text.

#include "core/app_exception.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quorval {
namespace {

using namespace testing_records;

// Checks the helpers that read typed values out of JSON objects, the parsing of whole JSON texts,
// and the carrying over of keys a record does not know. This sample object is run through small
// reader functions that wrap each helper's result in Json, so one table can state the wanted
// outcome for each key and kind. The date tests follow the same table pattern, but on a fixture
// with a fixed clock and zone, because absent dates can read as now and zoneless ones as local
// time.
const Json sample = Json::parse(R"({
    "s": "abc", "i": 12, "neg": -2.9, "r": 2.5, "w": 30.0, "t": true,
    "n": null, "l": [1, "a"], "m": {"a": 1},
    "big": 18446744073709551615, "huge": 1e300
})");

// Defaults differ from every sample value, so a default shows as such.
using Reader = std::function<Json(const Json&, const char*)>;
// Wrapping the result in Json gives helpers with different return types one signature, so a single
// check function can run them all.
const Reader text = [](const Json& m, const char* k) { return Json(read::text(m, k, "dflt")); };
const Reader string = [](const Json& m, const char* k) { return Json(read::string(m, k, "dflt")); };
const Reader integer = [](const Json& m, const char* k) { return Json(read::integer(m, k, 7)); };
const Reader numberAsInt = [](const Json& m, const char* k) { return Json(read::numberAsInt(m, k, 7)); };
const Reader real = [](const Json& m, const char* k) { return Json(read::real(m, k, 0.5)); };
const Reader boolean = [](const Json& m, const char* k) { return Json(read::boolean(m, k, true)); };

// One row of the table: a key of the sample and the wanted outcome for each reader. Rows are
// filled by position, so reordering these members silently shifts the expectations to other
// readers.
struct KindCase {
    const char* key;
    // None: the read fails with a type error.
    std::optional<Json> text, string, integer, numberAsInt, real, boolean;
};

const std::nullopt_t fails = std::nullopt;

TEST(ReadingKinds, EachKindAcceptsItsValuesAndRefusesTheOthers)
{
    // Reading -2.9 as an integer gives -2, so the fraction is cut off towards zero and not rounded
    // down. The strict integer reading refuses even 30.0, which the number reading takes as 30.
    // Values past the signed 64-bit range, big and huge, are refused by both integer readings
    // instead of wrapping, while real accepts them. A null key behaves like a missing one and
    // gives the default.
    const KindCase cases[] = {
        {"s", "abc", "abc", fails, fails, fails, fails},
        {"i", "12", fails, 12, 12, 12.0, fails},
        {"neg", "-2.9", fails, fails, -2, -2.9, fails},
        {"r", "2.5", fails, fails, 2, 2.5, fails},
        {"w", "30.0", fails, fails, 30, 30.0, fails},
        {"t", "true", fails, fails, fails, fails, true},
        {"n", "dflt", "dflt", 7, 7, 0.5, true},
        {"missing", "dflt", "dflt", 7, 7, 0.5, true},
        {"l", R"([1,"a"])", fails, fails, fails, fails, fails},
        {"m", R"({"a":1})", fails, fails, fails, fails, fails},
        {"big", "18446744073709551615", fails, fails, fails, 18446744073709551615.0, fails},
        {"huge", "1e+300", fails, fails, fails, 1e300, fails},
    };
    // A default counts as a normal result here; only an empty expectation asks for a throw. The
    // exception must be RecordTypeError, so a failure of another kind does not pass.
    const auto check = [](const KindCase& c, const char* kind, const Reader& reader, const std::optional<Json>& want) {
        if (want)
            EXPECT_EQ(reader(sample, c.key), *want) << kind << " of " << c.key;
        else
            EXPECT_THROW(reader(sample, c.key), RecordTypeError) << kind << " of " << c.key;
    };
    // Twelve keys times six readers makes 72 readings, and the label names the reader and key of
    // one that fails.
    for (const auto& c : cases) {
        check(c, "text", text, c.text);
        check(c, "string", string, c.string);
        check(c, "integer", integer, c.integer);
        check(c, "number as integer", numberAsInt, c.numberAsInt);
        check(c, "real", real, c.real);
        check(c, "boolean", boolean, c.boolean);
    }
}

TEST(ReadingKinds, OptionalAndRequiredFormsTellAbsentFromPresent)
{
    // Null and missing keys are treated alike: the optional forms return nothing for them and the
    // required forms throw. The text form also accepts the number 12 and returns it as "12".
    EXPECT_EQ(read::optText(sample, "n"), std::nullopt);
    EXPECT_EQ(read::optText(sample, "i"), "12");
    EXPECT_EQ(read::optString(sample, "missing"), std::nullopt);
    EXPECT_EQ(read::optInteger(sample, "i"), 12);
    EXPECT_EQ(read::optBoolean(sample, "n"), std::nullopt);
    EXPECT_THROW(read::requiredString(sample, "n"), RecordTypeError);
    EXPECT_THROW(read::requiredInteger(sample, "missing"), RecordTypeError);
    EXPECT_EQ(read::requiredInteger(sample, "i"), 12);
}

TEST(ReadingKinds, ListsAreCopiedAndMapListsRefuseOtherElements)
{
    // The plain list reading does not look at the kinds of its elements, so the mixed list [1,
    // "a"] passes. The map list refuses that same list as a whole instead of skipping the elements
    // that are not maps.
    EXPECT_EQ(read::list(sample, "l").size(), 2u);
    EXPECT_TRUE(read::list(sample, "missing").empty());
    EXPECT_THROW(read::list(sample, "m"), RecordTypeError);
    EXPECT_THROW(read::mapList(sample, "l"), RecordTypeError);
    EXPECT_EQ(read::mapList(Json::parse(R"({"l": [{"a": 1}]})"), "l").size(), 1u);
}

TEST(ReadingKinds, ARecordMustBeAMap)
{
    // Only the kind of the value is checked: an empty map is accepted although it holds no keys.
    EXPECT_THROW(read::object(Json::array(), "a record"), RecordTypeError);
    EXPECT_NO_THROW(read::object(Json::object(), "a record"));
}

TEST(TextForm, NumbersKeepTheirKindAndNestedValuesAreCompactJson)
{
    // A top-level string comes out without quotes, and 30.0 keeps its decimal so that it stays
    // distinct from 30. Null has the text "null" here, whereas read::text gives its default for a
    // null key.
    const std::pair<Json, const char*> cases[] = {
        {Json("x y"), "x y"},
        {Json(12), "12"},
        {Json(-3), "-3"},
        {Json(30.0), "30.0"},
        {Json(0.1), "0.1"},
        {Json(false), "false"},
        {Json(nullptr), "null"},
        {Json::parse(R"({"a":[1,2]})"), R"({"a":[1,2]})"},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(jsonTextForm(value), want) << value.dump();
}

TEST(JsonText, RefusesTextThatIsNotJsonAndValuesNestedTooDeep)
{
    // Builds a 1 wrapped in the given number of lists, for example [[1]] for two levels, so a text
    // can sit exactly at the nesting limit or one past it.
    const auto nested = [](int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); };
    EXPECT_EQ(parseJsonText(R"({"a": [1, {"b": null}]})"), Json::parse(R"({"a": [1, {"b": null}]})"));
    EXPECT_EQ(parseJsonText("7"), Json(7));
    EXPECT_EQ(parseJsonText(nested(deepestJsonNesting)), Json::parse(nested(deepestJsonNesting)));
    // Refusal is an empty result and not an exception. Besides excessive depth, the cases cover an
    // unclosed object, empty and blank text, and 681e308, which is beyond the largest double of
    // about 1.8e308.
    for (const std::string& text : {nested(deepestJsonNesting + 1), nested(100000), std::string(100000, '{'),
             std::string(R"({"a": 1)"), std::string(), std::string("  "), std::string(R"({"total": 681e308})")})
        EXPECT_EQ(parseJsonText(text), std::nullopt) << text.substr(0, 40);
}

// Read as the library reads it, member for member: the order as sent, and a
// repeated key in its first place with its last value, in a narrow object
// and in one wide enough to be read through an index.
TEST(JsonText, ReadsObjectsAsTheLibraryDoesWhateverTheirWidth)
{
    // 7919 shares no factor with 1000, so the products modulo 1000 visit k1 to k999 once each in
    // scattered order, starting with k919 and k838. Sorted output would therefore show up as a
    // difference.
    std::string wide = R"({"z":0)";
    for (int i = 1; i < 1000; ++i)
        wide += ",\"k" + std::to_string(i * 7919 % 1000) + "\":" + std::to_string(i);
    // Repeats the first key, z, and one from the middle, k5, after all the others. The new value
    // of z holds a repeated key of its own, so nested objects are covered too.
    wide += R"(,"z":[1,{"b":2,"a":3,"b":4}],"k5":"again"})";
    for (const std::string& text : {std::string(R"({"b":1,"a":2,"b":3})"), std::string(R"([{"x":{}},[],{}])"), wide}) {
        const std::optional<Json> read = parseJsonText(text);
        ASSERT_TRUE(read) << text.substr(0, 40);
        // The dumped texts are compared so that the order of the keys counts as well as their
        // values.
        EXPECT_EQ(read->dump(), Json::parse(text).dump()) << text.substr(0, 40);
    }
}

// What a record keeps besides its own keys comes back after them, in the
// order sent; a key the record wrote itself stays as written.
TEST(UnlistedKeys, KeptInTheirOrderAfterTheRecordsOwnWhichWin)
{
    const Json sent = Json::parse(R"({"id":1,"z":true,"name":"a","y":null,"x":[1]})");
    // A key sent as null is still kept, because null and absent are different things to send back.
    const Json kept = read::unlisted(sent, {"id", "name"});
    EXPECT_EQ(kept.dump(), R"({"z":true,"y":null,"x":[1]})");
    Json written = Json::parse(R"({"id":2,"y":"own"})");
    write::unlisted(written, kept);
    // The null kept for y does not replace the record's "own", and y keeps its place; only z and x
    // are appended.
    EXPECT_EQ(written.dump(), R"({"id":2,"y":"own","z":true,"x":[1]})");
    // A default-constructed Json is null and not an object, so this checks that writing the kept
    // keys turns it into one.
    Json empty;
    write::unlisted(empty, kept);
    EXPECT_EQ(empty.dump(), R"({"z":true,"y":null,"x":[1]})");
}

TEST(DecimalText, SignsAndSurroundingSpaceOnly)
{
    // 9223372036854775808 is one more than the largest signed 64-bit value and is refused instead
    // of wrapping to a negative number. One sign is allowed, so "+-7" fails, and a sign alone is
    // no number.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"3", 3},
        {" 42 ", 42},
        {"+7", 7},
        {"-7", -7},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-7", std::nullopt},
        {"3.5", std::nullopt},
        {"0x10", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"three", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parseDecimalInt(text), want) << text;
}

// A new fixture is built for each test, so the time zone is set before the body runs and put back
// when the fixture is destroyed.
class DateReadings : public RecordTest { };

// Two levels of optional keep three outcomes apart: the read throws, it returns no date, or it
// returns the given date. As in the table above, rows are filled by position.
struct DateCase {
    const char* key;
    // None: the read fails. A nested none: the reading gives no date.
    std::optional<std::optional<DateTime>> utcDate, utcFromText, optUtcFromText, plain, optPlain, optPlainFromText;
};

TEST_F(DateReadings, EachReadingHandlesAbsentEmptyZonedZonelessAndBadText)
{
    const Json map = Json::parse(R"({
        "z": "2025-01-02T03:04:05Z", "nz": "2025-01-02T03:04:05", "off": "2025-01-02T03:04:05+02:00",
        "e": "", "bad": "x", "num": 12345, "n": null
    })");
    const DateTime utc {utcTime(2025, 1, 2, 3, 4, 5), true};
    // A wall time of 03:04:05 in a zone 5 hours 30 minutes ahead is the instant 21:34:05 UTC on
    // the day before, hence the subtraction.
    const DateTime local {utcTime(2025, 1, 2, 3, 4, 5) - LocalZone::offset, false};
    // 03:04:05 at +02:00 is 01:04:05 UTC, and the value counts as UTC once the offset has been
    // applied.
    const DateTime offset {utcTime(2025, 1, 2, 1, 4, 5), true};
    const DateTime nowUtc {fixedNow(), true};
    const DateTime nowLocal {fixedNow(), false};
    // This typed empty optional fills the inner level, meaning "returns no date", while
    // failsToRead leaves the outer level empty. Swapping the two would change what a row demands.
    const std::optional<DateTime> none;
    const std::nullopt_t failsToRead = std::nullopt;

    // The UTC readings take zoneless text as UTC but refuse an explicit offset; the plain readings
    // apply the offset and take zoneless text as local. Empty text counts as absent for the UTC
    // date and gives now, but fails as a plain date. The optional reading of a plain date still
    // throws on a number, whereas its text form returns nothing.
    const DateCase cases[] = {
        {"z", utc, utc, utc, utc, utc, utc},
        {"nz", utc, utc, utc, local, local, local},
        {"off", failsToRead, failsToRead, none, offset, offset, offset},
        {"e", nowUtc, nowUtc, none, failsToRead, none, none},
        {"bad", failsToRead, failsToRead, none, failsToRead, none, none},
        {"num", failsToRead, failsToRead, none, failsToRead, failsToRead, none},
        {"n", nowUtc, nowUtc, none, nowLocal, none, none},
        {"missing", nowUtc, nowUtc, none, nowLocal, none, none},
    };
    using DateReader = std::function<std::optional<DateTime>(const Json&, const char*)>;
    const auto check = [&](const DateCase& c, const char* reading, const DateReader& reader,
                           const std::optional<std::optional<DateTime>>& want) {
        // The wanted value may itself be an empty optional, which then has to equal an empty
        // result. Any exception is accepted in the other branch because the readings fail with
        // different types; the next test pins those down.
        if (want) {
            EXPECT_EQ(reader(map, c.key), *want) << reading << " of " << c.key;
        } else {
            EXPECT_ANY_THROW(reader(map, c.key)) << reading << " of " << c.key;
        }
    };
    for (const auto& c : cases) {
        check(
            c, "UTC date", [](const Json& m, const char* k) { return read::utcDate(m, k); }, c.utcDate);
        check(
            c, "UTC date of text", [](const Json& m, const char* k) { return read::utcDateFromText(m, k); },
            c.utcFromText);
        check(c, "optional UTC date of text", read::optUtcDateFromText, c.optUtcFromText);
        check(
            c, "plain date", [](const Json& m, const char* k) { return read::plainDate(m, k); }, c.plain);
        check(c, "optional plain date", read::optPlainDate, c.optPlain);
        check(c, "optional plain date of text", read::optPlainDateFromText, c.optPlainFromText);
    }
}

TEST_F(DateReadings, AStringReadingRefusesANumberAsATypeAndATextReadingAsAFormat)
{
    // The string reading stops at the number's kind. The text reading accepts 12345 as text and
    // fails only because that text is not a date.
    const Json map {{"at", 12345}};
    EXPECT_THROW(read::utcDate(map, "at"), RecordTypeError);
    EXPECT_THROW(read::utcDateFromText(map, "at"), RecordFormatError);
}

} // namespace
} // namespace quorval
