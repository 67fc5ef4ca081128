// The configuration text: strict base64 of strict UTF-8 of one JSON object,
// written back compact with every key where it was.

#include "config_test_support.h"

#include "core/config_text.h"
#include "core/json_read.h"

#include <gtest/gtest.h>

using namespace quorval;
using config_test::encoded;
using config_test::jsonOf;

// The expected text tells which stage refused the input: base64 first, then UTF-8, then JSON
// syntax, then the kind of the top-level value. An input must therefore pass every earlier stage
// to test a later one.
TEST(ConfigText, RefusesWhatIsNotStrictBase64OfUtf8JsonOfAnObject)
{
    struct Case {
        const char* name;
        QString text;
        std::string error;
    };
    // Several base64 cases are small changes to "e30=", the encoding of {}, so the flaw alone
    // causes the refusal. The bad UTF-8 bytes sit inside a JSON string that is otherwise complete.
    // Byte positions count from 1: in "{} x" the braces are bytes 1 and 2, the space is 3 and the
    // unexpected x is 4.
    const Case cases[] = {
        {"unpadded", QStringLiteral("e30"), "configuration is not base64"},
        {"outside the alphabet", QStringLiteral("e30-"), "configuration is not base64"},
        {"url-safe alphabet", QStringLiteral("Pz8_"), "configuration is not base64"},
        {"line break inside", QStringLiteral("e3\n0="), "configuration is not base64"},
        {"padding in the middle", QStringLiteral("e3==e30="), "configuration is not base64"},
        {"three padding characters", QStringLiteral("e==="), "configuration is not base64"},
        // U+0101 would fold to the byte 0x01 by a careless conversion.
        {"non-ASCII character", QStringLiteral("e30") + QChar(0x0101), "configuration is not base64"},
        {"stray continuation byte", encoded("{\"a\":\"\x80\"}"), "configuration is not UTF-8"},
        {"overlong slash", encoded("{\"a\":\"\xc0\xaf\"}"), "configuration is not UTF-8"},
        {"encoded surrogate", encoded("{\"a\":\"\xed\xa0\x80\"}"), "configuration is not UTF-8"},
        {"beyond U+10FFFF", encoded("{\"a\":\"\xf4\x90\x80\x80\"}"), "configuration is not UTF-8"},
        {"truncated sequence", encoded("{\"a\":\"\xe2\x82\"}"), "configuration is not UTF-8"},
        {"empty text", QString(), "configuration is not JSON (byte 1)"},
        {"trailing text", encoded(R"({} x)"), "configuration is not JSON (byte 4)"},
        {"comment", encoded("{/* c */}"), "configuration is not JSON (byte 2)"},
        {"list", encoded("[]"), "configuration is not a JSON object"},
        {"number", encoded("7"), "configuration is not a JSON object"},
        {"null", encoded("null"), "configuration is not a JSON object"},
    };
    for (const Case& c : cases) {
        const DecodedConfig decoded = decodeConfigText(c.text);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error, c.error) << c.name;
    }
}

// Copies, comparisons and encodes recurse once a level: a configuration as
// deep as the backend could send would overflow the stack in any of them.
TEST(ConfigText, AConfigurationNestedTooDeeplyIsRefusedAtTheSameBoundAsEveryAnswer)
{
    // The bound counts the containers around a value. With two levels the text is {"a":[[]]},
    // whose inner list lies inside one list and the object, so it is at depth 2. That is why
    // deepestJsonNesting levels still pass and one more does not.
    const auto nested
        = [](int levels) { return encoded("{\"a\":" + std::string(levels, '[') + std::string(levels, ']') + "}"); };
    // The innermost list is inside the object and the lists around it.
    EXPECT_TRUE(decodeConfigText(nested(deepestJsonNesting)));
    // One level past the bound pins the limit exactly; 200'000 levels would exhaust the stack of a
    // decoder that recursed through them before refusing.
    for (const int levels : {deepestJsonNesting + 1, 200'000}) {
        const DecodedConfig decoded = decodeConfigText(nested(levels));
        EXPECT_FALSE(decoded) << levels;
        EXPECT_EQ(decoded.error, kConfigTooDeep) << levels;
    }
}

TEST(ConfigText, ErrorsNeverQuoteTheConfiguration)
{
    // The syntax breaks at oops, after the secret has been read, so an error message that repeated
    // the text leading up to the fault would reveal it.
    const DecodedConfig decoded = decodeConfigText(encoded(R"({"secret":"not-for-logs" oops})"));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error.find("not-for-logs"), std::string::npos) << decoded.error;
}

TEST(ConfigText, DecodesEveryKindOfValueAndFourByteCharacters)
{
    const DecodedConfig decoded
        = decodeConfigText(encoded("{\"flag\":\"\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5\",\"n\":[1,2.5]}"));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.config->at("flag").get<std::string>(), "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5");
    // The two kinds must stay apart: if 1 became a real number, encoding could write it back in
    // another form.
    EXPECT_TRUE(decoded.config->at("n")[0].is_number_integer());
    EXPECT_TRUE(decoded.config->at("n")[1].is_number_float());
}

TEST(ConfigText, EncodingWritesCompactJsonInPaddedBase64)
{
    // The key b stands before a, so an encoder that sorted its keys would fail, as would one that
    // kept the spaces or the line break.
    const Json config = config_test::parse("{ \"b\" : [ 1 , 2 ],\n \"a\" : { } }");
    const QString text = encodeConfigText(config);
    EXPECT_EQ(text, encoded(R"({"b":[1,2],"a":{}})"));
    // The text above is 18 bytes, a multiple of three, and needs no padding. {"ab":1} is 8 bytes,
    // which gives 11 characters and one "=", so only this check notices missing padding.
    EXPECT_EQ(encodeConfigText(Json::object({{"ab", 1}})).size() % 4, 0);
}

TEST(ConfigText, DecodeEditEncodeKeepsEveryKeyInItsPlace)
{
    // Canonical compact JSON, keys in no sorted order, integers at the edges
    // of 64 bits, reals, text beyond ASCII.
    const std::string original
        = R"({"route":{"final":"Proxy","rules":[{"outbound":"direct-out","note":"kept"}]},)"
          R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"flag":false},)"
          R"({"type":"vmess","tag":"jp-1","server":"jp.example","server_port":443,"extra":0}],)"
          R"("notes":{"mode":"quiet","stamp":true},"big":18446744073709551615,"small":-9223372036854775808,)"
          R"("ratio":0.25,"name":"Größe ✓"})";

    DecodedConfig decoded = decodeConfigText(encoded(original));
    ASSERT_TRUE(decoded) << decoded.error;
    // Round-trips the untouched text first, so a difference after the edits below can only come
    // from the edits. The 64-bit integers would lose digits if they passed through a double.
    EXPECT_EQ(jsonOf(encodeConfigText(*decoded.config)), original);

    Json& config = *decoded.config;
    config["outbounds"][0]["default"] = "JP"; // added: goes last
    // The key extra follows server_port in the original, so a replacement that erased and appended
    // the key would show up as a changed order.
    config["outbounds"][1]["server_port"] = 8443; // replaced: stays
    config["notes"].erase("stamp"); // removed: gone
    config["route"]["final"] = "auto"; // replaced: stays
    const std::string expected
        = R"({"route":{"final":"auto","rules":[{"outbound":"direct-out","note":"kept"}]},)"
          R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"flag":false,)"
          R"("default":"JP"},)"
          R"({"type":"vmess","tag":"jp-1","server":"jp.example","server_port":8443,"extra":0}],)"
          R"("notes":{"mode":"quiet"},"big":18446744073709551615,"small":-9223372036854775808,)"
          R"("ratio":0.25,"name":"Größe ✓"})";
    EXPECT_EQ(jsonOf(encodeConfigText(config)), expected);
}

TEST(ConfigText, StrictBase64AndUtf8Helpers)
{
    // value() throws on an empty optional, so a refusal fails the test, and an accepted empty
    // input stays distinct from a refused one.
    EXPECT_EQ(decodeBase64Strict("").value(), "");
    EXPECT_EQ(decodeBase64Strict("YQ==").value(), "a");
    EXPECT_EQ(decodeBase64Strict("YWI=").value(), "ab");
    EXPECT_EQ(decodeBase64Strict("YWJj").value(), "abc");
    // Three characters do not make a full group of four; the next input has the right length but
    // consists of padding alone.
    EXPECT_FALSE(decodeBase64Strict("YQ=").has_value());
    EXPECT_FALSE(decodeBase64Strict("====").has_value());
    // One string with sequences of one, two, three and four bytes, so each permitted length is
    // accepted at least once.
    EXPECT_TRUE(isWellFormedUtf8("plain \xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"));
    // These bytes would decode to U+002F, the slash, which fits in one byte; the next line's would
    // give U+FFFF, which fits in three. UTF-8 permits only the shortest form.
    EXPECT_FALSE(isWellFormedUtf8("\xe0\x80\xaf")); // overlong three-byte
    EXPECT_FALSE(isWellFormedUtf8("\xf0\x8f\xbf\xbf")); // overlong four-byte
    EXPECT_FALSE(isWellFormedUtf8("\xff"));
}
