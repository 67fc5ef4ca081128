// The wire format byte for byte, and the decoder's refusal of every kind of
// malformed input the other side (or an attacker on the link) could send.

#include "codec/standard_codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

// Counts what the whole test program asks of the heap, so a test can put a
// bound on what one decode allocates.
namespace {
// Running total of bytes requested through operator new. It only grows, since the deletes below
// subtract nothing, so the difference between two loads is what was requested in between, not what
// is still live. It is atomic because any thread may allocate.
std::atomic<std::size_t> allocatedBytes {0};
}

// Replaces the global allocator for the whole program. The library's default array form calls this
// one, so arrays are counted too.
void* operator new(std::size_t size)
{
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, while operator new must
    // return a non-null pointer even for size zero. So one byte is asked for, though the counter
    // adds 0.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the replaced operator new comes from malloc, so both delete forms must give it back
// with free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace engine {
// Failure output names the value instead of dumping the variant's memory.
void PrintTo(const EncodableValue& value, std::ostream* out)
{
    std::string text = describe(value);
    // The cases include strings of up to 65536 bytes, and a failure would otherwise print them
    // whole.
    if (text.size() > 120)
        text = text.substr(0, 120) + "...";
    *out << text;
}
} // namespace engine

using namespace engine;

namespace {

using Codec = StandardMessageCodec;
using Methods = StandardMethodCodec;

EncodableBytes join(std::initializer_list<EncodableBytes> parts)
{
    EncodableBytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The parentheses matter: braces would build a two-element list holding n and byte instead of n
// copies.
EncodableBytes repeat(std::size_t n, std::uint8_t byte)
{
    return EncodableBytes(n, byte);
}

// n nested one-element lists around a null.
EncodableBytes nestedLists(int n)
{
    EncodableBytes out;
    // One level is the list tag 12 and a count of 1, so nestedLists(2) gives 12 1 12 1 0. Closing
    // bytes aren't needed because the count ends each list.
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), {12, 1});
    out.push_back(0);
    return out;
}

// Little-endian bit patterns of the doubles used below.
const EncodableBytes kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}; // 1.0
// Read from the last byte back this is 0xC004 followed by zeros: sign set, exponent 1, mantissa
// 1.25, hence -1.25 x 2.
const EncodableBytes kMinus2_5 = {0, 0, 0, 0, 0, 0, 0x04, 0xC0}; // -2.5

// One value and its exact encoding. The bytes serve both as the expected output of encode and as
// the input of decode. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct ValueCase {
    std::string name;
    EncodableValue value;
    EncodableBytes bytes;
};

void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << c.name;
}

// The caller spells out the size prefix so that the expected bytes don't depend on the encoder.
// Sizes up to 253 take one byte; 254 announces two little-endian bytes, and 255 announces four. So
// 254 becomes 254 254 0, and 65536 becomes 255 0 0 1 0.
ValueCase stringOf(std::size_t n, EncodableBytes prefix)
{
    return {"string_" + std::to_string(n), std::string(n, 'a'), join({{7}, prefix, repeat(n, 'a')})};
}

// Padding in the float cases follows from the offset after the tag. In {-2.5} the tag ends at
// offset 3, so five zeros reach 8. In {1.0, -2.5} the first payload ends at 16 and the second tag
// at 17, so seven zeros reach 24.
std::vector<ValueCase> valueCases()
{
    return {
        {"null", EncodableValue(), {0}},
        {"true", true, {1}},
        {"false", false, {2}},
        {"int32", std::int32_t {1}, {3, 1, 0, 0, 0}},
        {"int32_negative", std::int32_t {-2}, {3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"int32_min", std::numeric_limits<std::int32_t>::min(), {3, 0, 0, 0, 0x80}},
        // The same number keeps the width the sender chose.
        {"int64_small", std::int64_t {1}, {4, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"int64_byte_order", std::int64_t {0x0102030405060708}, {4, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"int64_negative", std::int64_t {-1}, join({{4}, repeat(8, 0xFF)})},
        // Float payloads start at a multiple of 8 from the message start.
        {"float_top_level", 1.0, join({{6}, repeat(7, 0), kOne})},
        {"float_in_list_padded", EncodableList {-2.5}, join({{12, 1, 6}, repeat(5, 0), kMinus2_5})},
        {"float_already_aligned", EncodableList {std::int32_t {7}, 1.0}, join({{12, 2, 3, 7, 0, 0, 0, 6}, kOne})},
        {"floats_each_aligned", EncodableList {1.0, -2.5},
            join({{12, 2, 6}, repeat(5, 0), kOne, {6}, repeat(7, 0), kMinus2_5})},
        stringOf(0, {0}),
        stringOf(253, {253}),
        stringOf(254, {254, 254, 0}),
        stringOf(255, {254, 255, 0}),
        stringOf(65535, {254, 255, 255}),
        stringOf(65536, {255, 0, 0, 1, 0}),
        {"string_utf8", std::string("\xC3\xA9"), {7, 2, 0xC3, 0xA9}},
        {"string_raw_bytes_kept", std::string("\xFF\xFE\0a", 4), {7, 4, 0xFF, 0xFE, 0, 'a'}},
        {"bytes_empty", EncodableBytes {}, {8, 0}},
        {"bytes", EncodableBytes {0, 0xFF, 0x10}, {8, 3, 0, 0xFF, 0x10}},
        {"list_empty", EncodableList {}, {12, 0}},
        {"list_254_elements", EncodableList(254), join({{12, 254, 254, 0}, repeat(254, 0)})},
        {"list_nested", EncodableList {EncodableValue(), EncodableList {true}, EncodableMap {}},
            {12, 3, 0, 12, 1, 1, 13, 0}},
        {"map_insertion_order",
            EncodableMap {{std::string("b"), std::int32_t {1}}, {std::string("a"), EncodableValue()}},
            {13, 2, 7, 1, 'b', 3, 1, 0, 0, 0, 7, 1, 'a', 0}},
        {"map_non_string_keys", EncodableMap {{std::int32_t {1}, std::string("x")}, {EncodableList {}, false}},
            {13, 2, 3, 1, 0, 0, 0, 7, 1, 'x', 12, 0, 2}},
    };
}

class ValueEncoding : public ::testing::TestWithParam<ValueCase> { };

TEST_P(ValueEncoding, EncodesToExactBytesAndDecodesBack)
{
    const ValueCase& c = GetParam();
    // Encoding and decoding are each held against the handwritten bytes, so a mistake made the
    // same way in both can't cancel out as it could in a plain round trip.
    EXPECT_EQ(Codec::encode(c.value), c.bytes);
    const auto decoded = Codec::decode(c.bytes);
    // Must stop the test on failure, because the next line dereferences the value.
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, ValueEncoding, ::testing::ValuesIn(valueCases()), [](const auto& info) { return info.param.name; });

TEST(Codec, NestingUpToTheLimitIsAccepted)
{
    // The accepted side of the limit; the malformed cases below go one level further and expect a
    // refusal. For the key, the map itself uses up one level, which leaves kMaxDepth - 1 lists,
    // and the final 0 is the map's null value.
    const auto decoded = Codec::decode(nestedLists(Codec::kMaxDepth));
    ASSERT_TRUE(decoded) << decoded.error;
    // A map key sits one level below its map, like a list element.
    const auto inKey = Codec::decode(join({{13, 1}, nestedLists(Codec::kMaxDepth - 1), {0}}));
    EXPECT_TRUE(inKey) << inKey.error;
}

TEST(Codec, HostileCountsDoNotMultiplyAllocation)
{
    // Every level claims nearly all the bytes left, then the innermost
    // element is garbage: reserving each declared count would allocate
    // about depth x size.
    EncodableBytes hostile;
    for (int level = 0; level < Codec::kMaxDepth; ++level) {
        // Each header takes 6 bytes, so 65536 - 6 * level - 6 bytes follow it. Claiming 10 fewer
        // keeps the count within what is left: level 0 claims 65520 of 65530. A larger count would
        // be refused as beyond the buffer before any nesting took place.
        const std::uint32_t count = 65536 - 6 * level - 16;
        hostile.insert(hostile.end(), {12, 255});
        for (int i = 0; i < 4; ++i)
            hostile.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    }
    // Fills the message up to the size the counts were worked out from. Tag 5 is unknown, so the
    // innermost list fails at its first element.
    hostile.resize(65536, 5);

    // Read after the input is built, so only the decode is measured. The second load comes before
    // the expectations, which may allocate themselves.
    const std::size_t before = allocatedBytes.load();
    const auto decoded = Codec::decode(hostile);
    const std::size_t used = allocatedBytes.load() - before;
    EXPECT_FALSE(decoded);
    // 32 MiB, which is 512 times the 64 KiB input.
    EXPECT_LT(used, std::size_t {32} << 20);
}

TEST(Codec, MethodCallIsNameThenArguments)
{
    struct Case {
        MethodCall call;
        EncodableBytes bytes;
    };
    // In "go" the name takes 4 bytes and the float tag sits at offset 4, so three zeros reach 8.
    // Counted from the arguments it would take seven.
    const Case cases[] = {
        {{"ping", EncodableValue()}, {7, 4, 'p', 'i', 'n', 'g', 0}},
        // Alignment counts from the start of the call, not of the arguments.
        {{"go", 1.0}, join({{7, 2, 'g', 'o', 6, 0, 0, 0}, kOne})},
        {{"connect", EncodableMap {{std::string("server"), std::string("eu-1")}}},
            {7, 7, 'c', 'o', 'n', 'n', 'e', 'c', 't', 13, 1, 7, 6, 's', 'e', 'r', 'v', 'e', 'r', 7, 4, 'e', 'u', '-',
                '1'}},
    };
    for (const auto& [call, bytes] : cases) {
        SCOPED_TRACE(call.method);
        EXPECT_EQ(Methods::encodeMethodCall(call), bytes);
        const auto decoded = Methods::decodeMethodCall(bytes);
        // Leaves the whole test, not just this round, so later cases don't run after a failed
        // decode.
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(*decoded.value, call);
    }
}

TEST(Codec, ResponseEnvelopes)
{
    struct Case {
        const char* name;
        MethodResponse response;
        EncodableBytes bytes;
    };
    // A success is 0 and then the value; an error is 1 and then code, message and details, with
    // null written out for those not given. The envelope byte counts towards alignment: in the
    // float case the tag ends at offset 2, so six zeros follow.
    const Case cases[] = {
        {"success", MethodResponse::success(std::int32_t {7}), {0, 3, 7, 0, 0, 0}},
        {"success_null", MethodResponse::success(), {0, 0}},
        {"success_float_aligned_from_envelope", MethodResponse::success(1.0), join({{0, 6}, repeat(6, 0), kOne})},
        {"error_null_message", MethodResponse::error("E"), {1, 7, 1, 'E', 0, 0}},
        {"error_with_details", MethodResponse::error("busy", "try later", EncodableList {std::int32_t {3}}),
            {1, 7, 4, 'b', 'u', 's', 'y', 7, 9, 't', 'r', 'y', ' ', 'l', 'a', 't', 'e', 'r', 12, 1, 3, 3, 0, 0, 0}},
        {"error_empty_message_is_not_null", MethodResponse::error("E", ""), {1, 7, 1, 'E', 7, 0, 0}},
        {"not_implemented_is_empty", MethodResponse::notImplemented(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Methods::encodeResponse(c.response), c.bytes);
        const auto decoded = Methods::decodeResponse(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.value->kind, c.response.kind);
        EXPECT_EQ(*decoded.value, c.response);
    }
}

// Selects the decoder a malformed case is fed to.
enum class As { value, call, response };

struct MalformedCase {
    std::string name;
    As as;
    EncodableBytes bytes;
    // A part of the expected error text. It must not be empty, since an empty string is found in
    // any text and the check would pass whatever the error.
    std::string errorMentions;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Running out of bytes in the middle of an item reads "truncated", while a declared size or count
// larger than the rest reads "beyond". In 12 2 0 3 1 the count of 2 fits the three bytes left, so
// the failure comes later, in the int32. In 13 2 0 0 two entries need at least four bytes and only
// two are left.
std::vector<MalformedCase> malformedCases()
{
    return {
        {"empty_value", As::value, {}, "truncated"},
        {"truncated_int32", As::value, {3, 1, 2, 3}, "truncated"},
        {"truncated_int64", As::value, {4, 1, 2, 3, 4, 5, 6, 7}, "truncated"},
        {"truncated_float_padding", As::value, {6, 0, 0}, "truncated"},
        {"truncated_float", As::value, join({{6}, repeat(7, 0), repeat(7, 0)}), "truncated"},
        {"truncated_string", As::value, {7, 3, 'a', 'b'}, "beyond"},
        {"truncated_list_element", As::value, {12, 2, 0, 3, 1}, "truncated"},
        {"unknown_tag_5", As::value, {5}, "tag 5"},
        {"unknown_tag_9", As::value, {9, 0}, "tag 9"},
        {"unknown_tag_200", As::value, {200}, "tag 200"},
        {"unknown_tag_inside_list", As::value, {12, 1, 14}, "tag 14"},
        {"size_escape_254_truncated", As::value, {7, 254, 1}, "truncated"},
        {"size_escape_255_truncated", As::value, {7, 255, 1, 0, 0}, "truncated"},
        {"size_escape_missing", As::value, {8, 255}, "truncated"},
        {"string_size_beyond_buffer", As::value, {7, 255, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "beyond"},
        {"bytes_size_beyond_buffer", As::value, {8, 254, 0, 1, 0}, "beyond"},
        {"list_size_beyond_buffer", As::value, {12, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0}, "beyond"},
        {"map_size_beyond_buffer", As::value, {13, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, "beyond"},
        // Fits as a list count, but each entry needs a key and a value.
        {"map_entries_beyond_buffer", As::value, {13, 2, 0, 0}, "beyond"},
        {"trailing_byte", As::value, {0, 0}, "trailing"},
        {"trailing_after_int32", As::value, {3, 1, 0, 0, 0, 9}, "trailing"},
        {"nesting_too_deep", As::value, nestedLists(Codec::kMaxDepth + 1), "nesting"},
        {"nesting_too_deep_in_map_key", As::value, join({{13, 1}, nestedLists(Codec::kMaxDepth), {0}}), "nesting"},

        {"call_empty", As::call, {}, "truncated"},
        {"call_name_not_a_string", As::call, {3, 1, 0, 0, 0, 0}, "not a string"},
        {"call_name_is_bytes", As::call, {8, 1, 'a', 0}, "not a string"},
        {"call_without_arguments", As::call, {7, 1, 'a'}, "truncated"},
        {"call_trailing", As::call, {7, 1, 'a', 0, 0}, "trailing"},
        {"call_arguments_too_deep", As::call, join({{7, 1, 'a'}, nestedLists(Codec::kMaxDepth + 1)}), "nesting"},

        {"envelope_2", As::response, {2, 0}, "envelope 2"},
        {"envelope_255", As::response, {255}, "envelope 255"},
        {"success_without_value", As::response, {0}, "truncated"},
        {"success_trailing", As::response, {0, 0, 0}, "trailing"},
        {"error_code_not_a_string", As::response, {1, 3, 1, 0, 0, 0, 0, 0}, "code"},
        {"error_code_null", As::response, {1, 0, 0, 0}, "code"},
        {"error_message_int", As::response, {1, 7, 1, 'E', 3, 1, 0, 0, 0, 0}, "message"},
        {"error_without_details", As::response, {1, 7, 1, 'E', 0}, "truncated"},
        {"error_trailing", As::response, {1, 7, 1, 'E', 0, 0, 0}, "trailing"},
    };
}

class MalformedInput : public ::testing::TestWithParam<MalformedCase> { };

TEST_P(MalformedInput, IsRefusedWithAClearError)
{
    const MalformedCase& c = GetParam();
    std::string error;
    switch (c.as) {
    case As::value: {
        const auto r = Codec::decode(c.bytes);
        // The streamed text is evaluated only when the expectation fails, that is when the result
        // does hold a value, so the dereference never touches an empty one.
        EXPECT_FALSE(r) << describe(*r.value);
        error = r.error;
        break;
    }
    case As::call: {
        const auto r = Methods::decodeMethodCall(c.bytes);
        EXPECT_FALSE(r) << r.value->method;
        error = r.error;
        break;
    }
    case As::response: {
        const auto r = Methods::decodeResponse(c.bytes);
        EXPECT_FALSE(r);
        error = r.error;
        break;
    }
    }
    // A refusal alone isn't enough: input refused for another reason than the intended one fails
    // here.
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << "error: \"" << error << '"';
}

// A new case needs only an entry in malformedCases(); its name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Codec, MalformedInput, ::testing::ValuesIn(malformedCases()), [](const auto& info) { return info.param.name; });

} // namespace
