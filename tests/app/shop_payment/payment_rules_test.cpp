// The payment sheet's pure rules: error mapping, the promo failure texts,
// the money rules in whole cents and the amount text.

#include "api/failure_texts.h"
#include "core/app_constants.h"
#include "core/app_locale.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_money.h"

#include <gtest/gtest.h>

namespace {

using namespace quorval;

// Holds the English texts, so that the cases compare with the localized getters and not with
// copied sentences.
class PaymentRules : public ::testing::Test {
protected:
    std::unique_ptr<AppLocalizations> en = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
};

TEST_F(PaymentRules, BackendAnswersMapToTheSheetsOwnTexts)
{
    struct Case {
        std::int64_t code;
        const char* message;
        QString shown;
    };
    // The code is weighed together with the text. The same wallet sentence gets its own answer
    // with 400 but the general one with 403, and neither 401 nor 429 lets a known word through. A
    // 400 whose text matches no rule, or is empty, also ends in the general text.
    const Case cases[] = {
        {400, "BadRequest: promo code cannot be used with wallet", en->promoCodesCantBeCombinedWithBalance()},
        {403, "BadRequest: promo code cannot be used with wallet", en->couldNotCompletePayment()},
        {401, "Insufficient wallet balance", en->couldNotCompletePayment()},
        {429, "promo", en->couldNotCompletePayment()},
        {400, "Insufficient wallet balance", en->insufficientBalance()},
        {400, "No wallet available", en->insufficientBalance()},
        {400, "NotFound: promo expired", en->promoCodeNotValid()},
        {500, "InternalServerError timeout", en->requestTimedOut()},
        {500, "connection refused", en->unableToConnectToServer()},
        {500, "TLS handshake failed", en->secureConnectionFailed()},
        {500, "Server returned an empty response", en->serverReturnedEmptyResponse()},
        {500, "Invalid response format from server", en->invalidResponseFromServer()},
        // No offline reading of the machine: the server is what is unreachable.
        {-1, "Network error: host unreachable", quorval::discoveryFailureMessages(*en).serverUnreachable},
        {503, "Server unavailable", en->serverMayBeUnavailable()},
        {400, "Order is not awaiting payment", en->couldNotCompletePayment()},
        {400, "", en->couldNotCompletePayment()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapPaymentError(*en, c.code, QString::fromLatin1(c.message)), c.shown) << c.code << " " << c.message;
}

TEST_F(PaymentRules, TransportTextsPickTheFirstMatchingRule)
{
    // The order of the rules matters because a text can match several. The first row holds
    // "timeout", "secure" and "connection", and the time-out wins; a text that matches none falls
    // back to the plain connection failure.
    struct Case {
        const char* text;
        QString shown;
    };
    const Case cases[] = {
        {"timeout after secure connection", en->requestTimedOut()},
        {"Unable to connect", en->unableToConnectToServer()},
        {"ssl error", en->secureConnectionFailed()},
        {"empty response", en->serverReturnedEmptyResponse()},
        {"bad format", en->invalidResponseFromServer()},
        {"connection reset", quorval::discoveryFailureMessages(*en).serverUnreachable},
        {"server may be down", en->serverMayBeUnavailable()},
        {"something else", en->connectionFailed()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(networkErrorMessage(*en, QString::fromLatin1(c.text)), c.shown) << c.text;
    // The word "format" inside an exception's class name does not make it an invalid server
    // response, as "bad format" does above; the user gets the general text.
    EXPECT_EQ(mapPaymentException(*en, QStringLiteral("FormatException: bad key")), en->couldNotCompletePayment());
    // The class prefix is found whatever its case and the blanks around it, and it may end in a
    // colon or just a space. Both the prefix and the outer blanks go.
    EXPECT_EQ(stripErrorClassPrefix(QStringLiteral("  toomanyrequests:  slow down ")), QStringLiteral("slow down"));
    EXPECT_EQ(stripErrorClassPrefix(QStringLiteral("InternalServerError timeout")), QStringLiteral("timeout"));
}

// A lost connection is a missing network only when the machine's own check
// says so; on a working network a backend killed mid-request is unreachable.
TEST_F(PaymentRules, TheMachinesNetworkCheckTellsNoNetworkFromAnUnreachableServer)
{
    struct Case {
        const char* text;
        bool offline;
        QString shown;
    };
    const QString unreachable = quorval::discoveryFailureMessages(*en).serverUnreachable;
    // The offline flag changes only the vague causes: a closed connection or an unreachable
    // network becomes "no network" when it is set. A refused connection keeps its own text even
    // with the flag set.
    const Case cases[] = {
        {"Network error: Remote host closed the connection", false, unreachable},
        {"Network error: Remote host closed the connection", true, en->noNetworkConnection()},
        {"Network error: Network unreachable", false, unreachable},
        {"Network error: Network unreachable", true, en->noNetworkConnection()},
        // The causes the transport names itself stay as they are.
        {"Network error: Connection refused", true, en->unableToConnectToServer()},
        {"Request timeout", false, en->requestTimedOut()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(networkErrorMessage(*en, QString::fromLatin1(c.text), c.offline), c.shown)
            << c.text << " " << c.offline;
    EXPECT_FALSE(machineKnownOffline());
}

TEST_F(PaymentRules, MethodRefusalsAreToldFromOtherFailures)
{
    // The match ignores case. "Validation error" is enough by itself, and "METHOD below MIN
    // amount" carries both words of the minimum rule.
    for (const char* message : {"Invalid payment_method", "payment_method_data missing", "method must be one of card",
             "Validation error", "METHOD below MIN amount"})
        EXPECT_TRUE(isMethodValidationError(QString::fromLatin1(message))) << message;
    // Near misses that must stay ordinary failures: "minimum order" has the minimum without a
    // method, and "Payment failed" names no method at all. A false match would close the sheet as
    // if the method were unavailable.
    for (const char* message : {"Payment failed", "Invalid promotion code", "minimum order"})
        EXPECT_FALSE(isMethodValidationError(QString::fromLatin1(message))) << message;
}

TEST_F(PaymentRules, PromoRefusalsReadCodes400And404AsAnInvalidCode)
{
    struct Case {
        std::int64_t code;
        const char* message;
        QString shown;
    };
    // Codes 400 and 404 stand for an invalid code only when the text says nothing more exact: a
    // 404 with "timeout" is still a time-out, and a 400 about the balance still gets the
    // combination text. With 500 the same "Not here" is a general failure.
    const Case cases[] = {
        {404, "Not here", en->promoCodeNotValid()},
        {400, "Nope", en->promoCodeNotValid()},
        {500, "Not here", en->couldNotCompletePayment()},
        {400, "promo cannot be used with balance", en->promoCodesCantBeCombinedWithBalance()},
        {403, "promo", en->couldNotCompletePayment()},
        {404, "timeout", en->requestTimedOut()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(promoFailureText(*en, c.code, QString::fromLatin1(c.message)), c.shown) << c.message;
}

TEST(PaymentMoney, TheBalanceTileCountsInWholeCents)
{
    struct Case {
        std::int64_t balance;
        std::int64_t amount;
        int percent;
        bool covers;
    };
    // A balance equal to the reduced price covers it: 20% off 1250 leaves 1000, so 1000 passes and
    // 999 does not. For 41% off 100 the price is exactly 59, which whole cents keep exact. A full
    // discount leaves 0, which an empty balance covers.
    const Case cases[] = {
        {1000, 1250, 0, false},
        {1000, 1250, 20, true},
        {999, 1250, 20, false},
        {59, 100, 41, true}, // a real-number rule refuses this exact balance
        {58, 100, 41, false},
        {0, 1250, 100, true},
        {1250, 1250, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(balanceCovers(c.balance, c.amount, c.percent), c.covers)
            << c.balance << " " << c.amount << " " << c.percent;
}

TEST(PaymentMoney, CashbackRoundsToTheNearestCent)
{
    // Half a cent goes up: 1% of 1250 is 12.5 and gives 13, while 1% of 1249 is 12.49 and gives
    // 12.
    EXPECT_EQ(cashbackCents(1250, 20), 250);
    EXPECT_EQ(cashbackCents(1250, 1), 13); // 12.5
    EXPECT_EQ(cashbackCents(1249, 1), 12); // 12.49
    EXPECT_EQ(cashbackCents(2699, 10), 270); // 269.9
    EXPECT_EQ(cashbackCents(1250, 0), 0);
}

TEST(PaymentMoney, AmountsShowTwoDecimalsBehindTheLabel)
{
    // The label is static state shared by the whole test program. It is reset here so that an
    // earlier change cannot leak in, and again at the end because this test replaces it.
    AppConstants::reset();
    EXPECT_EQ(audAmountText(123456), QStringLiteral("A$1234.56"));
    EXPECT_EQ(audAmountText(5), QStringLiteral("A$0.05"));
    // The minus sign goes behind the label and before the digits, and the cents of a negative
    // amount are written without a sign of their own.
    EXPECT_EQ(audAmountText(-150), QStringLiteral("A$-1.50"));
    EXPECT_EQ(centsAsDollars(1250), QStringLiteral("12.50"));
    AppConstants::audLabel = QStringLiteral("澳元 ");
    EXPECT_EQ(audAmountText(999), QStringLiteral("澳元 9.99"));
    AppConstants::reset();
}

} // namespace
