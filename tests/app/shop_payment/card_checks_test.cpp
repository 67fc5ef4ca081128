// The card form's rules: brands, the Luhn check, the two formatters, the
// expiry and the CVC.

#include "shop/payment/card_checks.h"

#include <gtest/gtest.h>

namespace {

using quorval::CardType;

// Prefixes overlap, so the answer can change as digits are added: 6221 is UnionPay through its 62,
// 622126 falls in a Discover range, and 622926 is past that range and UnionPay again. A range
// needs its full length, so 222 stays unknown while 2221 is Mastercard.
TEST(CardChecks, BrandsFollowTheTableOrderAndTheRangesNeedTheirLength)
{
    struct Case {
        const char* number;
        CardType type;
    };
    const Case cases[] = {
        {"", CardType::unknown},
        {"4", CardType::visa},
        {"4242 4242", CardType::visa},
        {"51", CardType::mastercard},
        {"2221", CardType::mastercard},
        {"2720", CardType::mastercard},
        {"2721", CardType::unknown},
        {"222", CardType::unknown},
        {"34", CardType::amex},
        {"37-8282", CardType::amex},
        {"6011", CardType::discover},
        {"6221", CardType::unionpay},
        {"622126", CardType::discover},
        {"622925", CardType::discover},
        {"622926", CardType::unionpay},
        {"644", CardType::discover},
        {"65", CardType::discover},
        {"3528", CardType::jcb},
        {"3589", CardType::jcb},
        {"3590", CardType::unknown},
        {"62", CardType::unionpay},
        {"9", CardType::unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::detectCardType(QString::fromLatin1(c.number)), c.type) << c.number;
}

TEST(CardChecks, LuhnCountsThirteenToNineteenDigitsIgnoringTheRest)
{
    struct Case {
        const char* number;
        bool valid;
    };
    // Length is a rule of its own. Counted from the right with each second digit doubled,
    // 422222222222 gives 12 + 20 + 8 = 40, a multiple of ten, yet it is refused. Changing the last
    // digit of 4242424242424242 from 2 to 1 takes the sum from 80 to 79.
    const Case cases[] = {
        {"4242424242424242", true},
        {"4242 4242 4242 4242", true},
        {"4242424242424241", false},
        {"378282246310005", true},
        {"4222222222222", true}, // 13 digits
        {"422222222222", false}, // 12 digits, sum divisible all the same
        {"00000000000000000000", false}, // 20 digits
        {"0000000000000", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::luhnValid(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(CardChecks, TheNumberFormatterKeepsSixteenDigitsInGroupsOfFour)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Separators and letters do not count as digits, so the third row has 18 digits and loses its
    // last two. No space follows a full group until another digit comes.
    const Case cases[] = {
        {"4", "4"},
        {"42424", "4242 4"},
        {"4242-4242 4242-4242 12", "4242 4242 4242 4242"},
        {"42a42", "4242"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto formatted = quorval::formatCardNumber(QString::fromLatin1(c.typed));
        EXPECT_EQ(formatted.text, QString::fromLatin1(c.shown)) << c.typed;
        // The cursor lands after the last character, counting the added spaces: 6 for 42424.
        EXPECT_EQ(formatted.cursor, formatted.text.size());
    }
}

TEST(CardChecks, TheExpiryFormatterPutsTheSlashBeforeTheThirdDigit)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A typed slash counts for nothing: 12/289 has five digits, and the fifth is dropped.
    const Case cases[]
        = {{"1", "1"}, {"12", "12"}, {"123", "12/3"}, {"1228", "12/28"}, {"12/289", "12/28"}, {"ab", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(quorval::formatExpiry(QString::fromLatin1(c.typed)).text, QString::fromLatin1(c.shown)) << c.typed;
}

TEST(CardChecks, AnExpiryIsValidUntilTheEndOfItsMonth)
{
    // Today: June 2027.
    struct Case {
        const char* expiry;
        bool valid;
    };
    // The year goes before the month: 12/26 is over although December is later than June, and
    // 01/28 is good although January is earlier. Both parts need two digits, so 1/28 and 12/2 fail
    // whatever the date.
    const Case cases[] = {
        {"06/27", true},
        {"05/27", false},
        {"12/27", true},
        {"01/28", true},
        {"12/26", false},
        {"13/28", false},
        {"00/28", false},
        {"1/28", false},
        {"12/2", false},
        {"ab/cd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::expiryValid(QString::fromLatin1(c.expiry), 2027, 6), c.valid) << c.expiry;
}

TEST(CardChecks, AmericanExpressTakesFourCvcDigitsEveryOtherBrandThree)
{
    EXPECT_TRUE(quorval::cvcValid(QStringLiteral("1234"), CardType::amex));
    EXPECT_FALSE(quorval::cvcValid(QStringLiteral("123"), CardType::amex));
    EXPECT_TRUE(quorval::cvcValid(QStringLiteral("123"), CardType::visa));
    // An unrecognised brand falls back to three digits, and the length must match exactly.
    EXPECT_FALSE(quorval::cvcValid(QStringLiteral("1234"), CardType::unknown));
    EXPECT_EQ(quorval::cvcLength(CardType::amex), 4);
    EXPECT_EQ(quorval::cvcLength(CardType::jcb), 3);
}

} // namespace
