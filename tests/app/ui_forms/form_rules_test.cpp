// The user-name and e-mail rules, the "@" test and the forms' gap, as
// tables of texts and answers.

#include "ui/forms/form_rules.h"

#include <gtest/gtest.h>

using quorval::hasAtSign;
using quorval::isValidEmail;
using quorval::isValidUsername;
using quorval::ResponsiveMetrics;

namespace {

// One row of a rule table. The text is UTF-8, so rows can hold characters outside ASCII, and it is
// printed when its row fails.
struct RuleCase {
    const char* text;
    bool valid;
};

// White space at either end is ignored, and what remains must be 8 to 20 ASCII letters or digits.
// Seven and 21 characters fail on length. The row of eight full-width digits has the right length
// but fails because those digits are not ASCII.
TEST(FormRules, UsernameRule)
{
    const RuleCase cases[] = {
        {"abcd1234", true},
        {"  abcd1234\t", true},
        {"ABCDEFGHIJ0123456789", true},
        {"abc1234", false},
        {"ABCDEFGHIJ0123456789x", false},
        {"abcd_1234", false},
        {"abcd@1234", false},
        {"abcd 1234", false},
        {"", false},
        {"abcd1234\n", true},
        {"abcdéf1234", false},
        {"１２３４５６７８", false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(isValidUsername(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// Unlike the user name, an address is not trimmed, so a blank or line break at either end makes it
// invalid. Among these rows, last labels of two and four letters pass, while one, six and seven
// letters fail.
TEST(FormRules, EmailRule)
{
    const RuleCase cases[] = {
        {"someone@quorval.test", true},
        {"someone@quorval.example", false},
        {"first.last-name_1@mail.quorval.test", true},
        {"a@b.cd", true},
        {"-.-@x-y.z_w.test", true},
        {"someone@quorval.e", false},
        {"someone@quorval.exampl", false},
        {"some one@quorval.test", false},
        {"someone@quorval.test ", false},
        {" someone@quorval.test", false},
        {"someone@quorval.test\n", false},
        {"someone@quorval", false},
        {"@quorval.test", false},
        {"someone@@quorval.test", false},
        {"sömeone@quorval.test", false},
        {"someone@quorval..test", false},
        {"", false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// A bare "@" already counts, since this test looks for the character and does not judge the
// address.
TEST(FormRules, AtSignPicksTheRule)
{
    EXPECT_TRUE(hasAtSign(QStringLiteral("a@b")));
    EXPECT_TRUE(hasAtSign(QStringLiteral("@")));
    EXPECT_FALSE(hasAtSign(QStringLiteral("abcd1234")));
    EXPECT_FALSE(hasAtSign(QString()));
}

TEST(FormRules, ResponsiveGapByWindowClass)
{
    struct GapCase {
        QSizeF window;
        // An empty size asks for the default gap of the window; a given size is scaled by the
        // window's metrics instead.
        std::optional<double> size;
        double expected;
    };
    const ResponsiveMetrics desktopSmall = ResponsiveMetrics::forWindow({1200, 700});
    // The two wide landscape windows share a fixed 24. The others take a share of their width: 5
    // percent of 800 is 40, and 4 percent of 390 is 15.6.
    const GapCase cases[] = {
        {{1200, 700}, std::nullopt, 24},
        {{2560, 1440}, std::nullopt, 24},
        {{800, 1000}, std::nullopt, 800 / 100.0 * 5},
        {{390, 844}, std::nullopt, 390 / 100.0 * 4},
        {{1200, 700}, 10.0, desktopSmall.scale(10)},
    };
    for (const GapCase& c : cases) {
        const ResponsiveMetrics metrics = ResponsiveMetrics::forWindow(c.window);
        EXPECT_DOUBLE_EQ(quorval::responsiveGap(metrics, c.size), c.expected) << c.window.width();
    }
}

TEST(FormRules, ClearTextFieldEmptiesAndTellsListeners)
{
    // A plain object with two dynamic properties is enough, because the function reaches the field
    // through its property names.
    QObject field;
    field.setProperty("text", QStringLiteral("typed"));
    field.setProperty("cursorPosition", 5);
    quorval::clearTextField(&field);
    EXPECT_EQ(field.property("text").toString(), QString());
    EXPECT_EQ(field.property("cursorPosition").toInt(), 0);
    // A null field must be accepted; this line passes by returning without a crash.
    quorval::clearTextField(nullptr);
}

} // namespace
