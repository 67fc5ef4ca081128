// The input filters alone and in the orders the forms chain them: what a
// field shows after an edit, and where its selection ends up.

#include "ui/forms/input_formatters.h"

#include <gtest/gtest.h>

using namespace quorval;

namespace {

// One edit: what the field held before, what the keystroke or paste would make of it, and what
// should be shown once the chain has run.
struct FormatCase {
    const char* name;
    TextEditValue oldValue;
    TextEditValue newValue;
    TextEditValue expected;
};

// Runs each edit through the whole chain and compares the text and both ends of the selection
// separately, so a failure tells which of them is off.
void expectAll(const InputFormatterList& chain, std::initializer_list<FormatCase> cases)
{
    for (const FormatCase& c : cases) {
        const TextEditValue shown = applyFormatters(chain, c.oldValue, c.newValue);
        EXPECT_EQ(shown.text, c.expected.text) << c.name;
        EXPECT_EQ(shown.selectionStart, c.expected.selectionStart) << c.name;
        EXPECT_EQ(shown.selectionEnd, c.expected.selectionEnd) << c.name;
    }
}

// Builds a value with a plain cursor and no selected range. The cursor counts characters of the
// decoded string, not UTF-8 bytes, so "é" counts as one.
TextEditValue at(const char* text, int cursor)
{
    return TextEditValue::collapsed(QString::fromUtf8(text), cursor);
}

TEST(InputFormatters, UserNameFieldFiltersThenLimits)
{
    // The filter runs before the limit, so dropped characters do not use up the 20 places.
    const InputFormatterList chain = formattersFromSpec({"allow:[A-Za-z0-9]", "max:20"});
    // A character dropped before the cursor pulls the cursor back by one, as with "ab_cd", where 3
    // becomes 2. An insertion into a full field restores the old text with its cursor at 5, while
    // a 23-character paste into an empty field is cut to 20 and its cursor follows.
    expectAll(chain,
        {
            {"letters pass", at("abc", 2), at("abcd", 3), at("abcd", 3)},
            {"a blank is dropped", at("abc", 3), at("abc ", 4), at("abc", 3)},
            {"an underscore in the middle", at("abcd", 2), at("ab_cd", 3), at("abcd", 2)},
            {"non-ASCII letters go", at("", 0), at("éa1", 3), at("a1", 2)},
            {"no 21st character", at("abcdefghij0123456789", 5), at("abcdeXfghij0123456789", 6),
                at("abcdefghij0123456789", 5)},
            {"a long paste is cut", at("", 0), at("abcdefghij0123456789KLM", 23), at("abcdefghij0123456789", 20)},
        });
}

TEST(InputFormatters, ReferralFieldCutsThenFiltersThenUpperCases)
{
    // Here the cut comes first, so blanks count towards the 32. The 40-character paste keeps 22
    // letters; filtering first would have left 28 characters, which fit the limit whole.
    const InputFormatterList chain = formattersFromSpec({"max:32", "allow:[A-Za-z0-9-]", "upper"});
    // 40 characters, of which the first 32 hold 8 blanks.
    const char* pasted = "ab cd ef gh ij kl mn op qr st uv wx yz12";
    expectAll(chain,
        {
            {"lower case is upper-cased", at("AB", 2), at("ABc", 3), at("ABC", 3)},
            {"blanks and others are dropped", at("AB", 2), at("AB !-x", 6), at("AB-X", 4)},
            {"a long paste is cut first, then filtered", at("", 0), at(pasted, 40), at("ABCDEFGHIJKLMNOPQRSTUV", 22)},
            {"the selection is kept", TextEditValue::atEnd(QStringLiteral("ABCD")),
                TextEditValue {QStringLiteral("abXcd"), 1, 3}, TextEditValue {QStringLiteral("ABXCD"), 1, 3}},
        });
}

TEST(InputFormatters, UpperCaseKeepsTheSelection)
{
    const UpperCaseInputFormatter upper;
    // The old value is left empty because the result should depend on the new text alone, with the
    // range from 2 to 5 carried over.
    const TextEditValue shown = upper.format({}, TextEditValue {QStringLiteral("quorval"), 2, 5});
    EXPECT_EQ(shown, (TextEditValue {QStringLiteral("QUORVAL"), 2, 5}));
}

TEST(InputFormatters, DigitBoxTurnsLongTextsIntoPastes)
{
    struct BoxCase {
        const char* name;
        const char* text;
        const char* shown;
        // Null means the paste callback must not run at all, which is different from running with
        // an empty text.
        const char* pasted;
    };
    // With two or more digits the box keeps the first one and reports them together: "57" shows
    // "5" and hands over "57". A text without digits passes unchanged, so this filter alone does
    // not keep letters out.
    const BoxCase cases[] = {
        {"one digit", "7", "7", nullptr},
        {"empty", "", "", nullptr},
        {"a second digit", "57", "5", "57"},
        {"six digits", "123456", "1", "123456"},
        {"hyphen and blank", "12-3 456", "1", "123456"},
        {"no digits at all", "ab", "ab", nullptr},
    };
    for (const BoxCase& c : cases) {
        QString pasted;
        bool called = false;
        // The callback writes to locals of this iteration, and the filter that holds it ends with
        // them.
        const DigitBoxInputFormatter box([&](const QString& digits) {
            pasted = digits;
            called = true;
        });
        const TextEditValue shown = box.format({}, TextEditValue::atEnd(QString::fromUtf8(c.text)));
        EXPECT_EQ(shown.text, QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(called, c.pasted != nullptr) << c.name;
        if (c.pasted) {
            EXPECT_EQ(pasted, QString::fromUtf8(c.pasted)) << c.name;
            // After a paste the cursor must sit behind the single digit left in the box.
            EXPECT_EQ(shown.selectionEnd, 1) << c.name;
        }
    }
}

} // namespace
