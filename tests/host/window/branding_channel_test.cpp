/*
 * Checks how a title gets from the app to the window and which title is shown before the app sends
 * one. The argument reader yields either a string or an error with a code and a message, and the
 * table covers wrong types, empty text and malformed UTF-8 before valid titles in three scripts.
 * The initial title depends on a language identifier alone.
 */
#include "branding_channel.h"

#include <gtest/gtest.h>

using engine::EncodableValue;

TEST(BrandingChannel, ReadsTheTitleOrTheError)
{
    struct Case {
        const char* name;
        EncodableValue argument;
        std::optional<QString> title;
        std::string message;
    };
    // A wrong type and an empty string share one message, while bytes that are not strict UTF-8
    // get another. They are refused outright, not shown with replacement characters.
    const std::vector<Case> cases = {
        {"missing", EncodableValue(), std::nullopt, "A title is required"},
        {"number", EncodableValue(std::int32_t {42}), std::nullopt, "A title is required"},
        {"list", EncodableValue(engine::EncodableList {"Quorval"}), std::nullopt, "A title is required"},
        {"empty", EncodableValue(""), std::nullopt, "A title is required"},
        {"invalid byte", EncodableValue(std::string("Quor\xffval")), std::nullopt, "Invalid UTF-8 title"},
        {"truncated sequence", EncodableValue(std::string("\xe5\xa4")), std::nullopt, "Invalid UTF-8 title"},
        {"encoded surrogate", EncodableValue(std::string("\xed\xa0\x80")), std::nullopt, "Invalid UTF-8 title"},
        {"overlong slash", EncodableValue(std::string("\xc0\xaf")), std::nullopt, "Invalid UTF-8 title"},
        {"latin", EncodableValue("Quorval"), QStringLiteral("Quorval"), ""},
        {"chinese", EncodableValue("夸沃瓦尔"), QStringLiteral("夸沃瓦尔"), ""},
        {"arabic", EncodableValue("كوورفال"), QStringLiteral("كوورفال"), ""},
    };
    for (const auto& c : cases) {
        const auto read = ReadTitleArgument(c.argument);
        // A row with a title expects the string alternative; a row without one expects the error,
        // whose code is the same for both messages.
        if (c.title) {
            ASSERT_TRUE(std::holds_alternative<QString>(read)) << c.name;
            EXPECT_EQ(std::get<QString>(read), *c.title) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<TitleError>(read)) << c.name;
            EXPECT_EQ(std::get<TitleError>(read).code, "invalid_title") << c.name;
            EXPECT_EQ(std::get<TitleError>(read).message, c.message) << c.name;
        }
    }
}

TEST(BrandingChannel, InitialTitleFollowsThePrimaryUiLanguage)
{
    struct Case {
        unsigned short languageId;
        const char* title;
    };
    // The low ten bits of an identifier hold the primary language and the bits above them the
    // region. 0x0804, 0x0C04 and 0x7C04 all reduce to 0x04 and give the Chinese title, while
    // 0x0409 reduces to 0x09 and gives the Latin one.
    const std::vector<Case> cases = {
        {0x0804, "夸沃瓦尔"}, // Simplified, China
        {0x0404, "夸沃瓦尔"}, // Traditional, Taiwan
        {0x0C04, "夸沃瓦尔"}, // Hong Kong
        {0x7C04, "夸沃瓦尔"}, // Traditional, neutral
        {0x0409, "Quorval"},
        {0x0411, "Quorval"}, // Japanese
        {0x0401, "Quorval"}, // Arabic
        {0x0000, "Quorval"},
        {0x0404 | 0x0400, "夸沃瓦尔"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialTitle(c.languageId), QString::fromUtf8(c.title)) << std::hex << c.languageId;
}
