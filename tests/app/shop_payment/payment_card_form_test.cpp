// The card form: its filters, checks and focus moves, over the sheet and
// on its own.

#include "payment_test_support.h"

#include "shop/payment/payment_card_form.h"

namespace {

using namespace payment_testing;
using quorval::PaymentCardForm;

class PaymentCardFormTest : public PaymentFixture { };

TEST_F(PaymentCardFormTest, TheCardFormsChecksAndFocusMoves)
{
    open();
    QSignalSpy focus(screen.get(), &PaymentScreen::focusRequested);
    screen->setCardNumberFocused(true);
    // 18 digits come in and 16 are kept, ending in 4241, which fails the Luhn check with a sum of
    // 79. The focus still moves to the expiry: a full number is enough, a valid one is not needed.
    screen->editCardNumber(QStringLiteral("4242-4242 4242 4241 99"));
    EXPECT_EQ(screen->cardNumber(), QStringLiteral("4242 4242 4242 4241"));
    EXPECT_FALSE(screen->isCardNumberValid());
    // This must be an assertion, since takeFirst needs a non-empty spy. Taking the entry also
    // empties the spy, so later counts start from zero.
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.takeFirst().first().toString(), QStringLiteral("expiry"));
    screen->editCardNumber(QString::fromLatin1(FakeCardProcessor::kAmexNumber));
    EXPECT_EQ(screen->cardType(), quorval::CardType::amex);
    EXPECT_TRUE(screen->isCardNumberValid());
    EXPECT_EQ(focus.count(), 0);
    screen->setCardNumberFocused(false);
    screen->setExpiryFocused(true);
    screen->editExpiry(QStringLiteral("1"));
    screen->editExpiry(QStringLiteral("12"));
    screen->editExpiry(QStringLiteral("122"));
    screen->editExpiry(QStringLiteral("12/28"));
    EXPECT_EQ(screen->expiry(), QStringLiteral("12/28"));
    EXPECT_TRUE(screen->isExpiryValid());
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.takeFirst().first().toString(), QStringLiteral("cvc"));
    // The brand is still Amex from the number above, so five digits are cut to four, not three.
    screen->editCvc(QStringLiteral("12345"));
    EXPECT_EQ(screen->cvc(), QStringLiteral("1234"));
    EXPECT_TRUE(screen->isCvcValid());
    // The CVC is not checked again when the brand changes.
    screen->editCardNumber(QString::fromLatin1(FakeCardProcessor::kVisaNumber));
    EXPECT_TRUE(screen->isCvcValid());
    EXPECT_EQ(screen->cvcMaxLength(), 3);
}

// ---- on its own ----

class CardFormAlone : public ::testing::Test {
protected:
    // Declared before the form because members are destroyed in reverse order: the form's lambda
    // dereferences this pointer.
    std::unique_ptr<quorval::AppLocalizations> en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    // Today is pinned to 15 January 2027, which makes 12/26 the month just ended whatever the real
    // clock says.
    PaymentCardForm card {[this]() -> quorval::AppLocalizations& { return *en; }, [] { return QDate(2027, 1, 15); }};
};

TEST_F(CardFormAlone, TheFormIsCompleteOnlyWithAllThreeChecksAndWipesToEmpty)
{
    int checkChanges = 0;
    QObject::connect(&card, &PaymentCardForm::changed, [&] { ++checkChanges; });
    card.editCardNumber(QString::fromLatin1(FakeCardProcessor::kVisaNumber));
    card.editExpiry(QStringLiteral("1228"));
    EXPECT_FALSE(card.isComplete());
    card.editCvc(QStringLiteral("737"));
    EXPECT_TRUE(card.isComplete());
    EXPECT_EQ(checkChanges, 3);
    // The month before the current one is over.
    card.editExpiry(QStringLiteral("1226"));
    EXPECT_FALSE(card.isComplete());

    // What the view read shares the form's texts: the wipe overwrites them
    // there too, not only in a copy of its own.
    const QString viewNumber = card.cardNumber();
    const QString viewExpiry = card.expiry();
    const QString viewCvc = card.cvc();
    card.wipe();
    EXPECT_EQ(card.cardNumber(), QString());
    EXPECT_EQ(card.expiry(), QString());
    EXPECT_EQ(card.cvc(), QString());
    for (const QString& seen : {viewNumber, viewExpiry, viewCvc}) {
        // Without this, an empty copy would pass the next check, as it equals a string of no
        // zeros. The wipe keeps the length, so 737 reads 000 and 12/26 reads 00000.
        EXPECT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen, QString(seen.size(), QLatin1Char('0')));
    }
}

TEST_F(CardFormAlone, WithoutAKeyOrAReadableExpiryNoTokenIsAskedFor)
{
    struct Case {
        const char* name;
        std::optional<QString> key;
        const char* expiry;
        QString failure;
    };
    // Each row lacks one thing and has the other, so the message tells which check stopped it. The
    // rows share one form, hence the expiry is set again on each turn.
    const Case cases[] = {
        {"noKey", std::nullopt, "1228", en->paymentConfigurationError()},
        {"noExpiry", QStringLiteral("pk_test"), "", en->invalidExpiryDate()},
    };
    for (const Case& c : cases) {
        card.editExpiry(QString::fromLatin1(c.expiry));
        QStringList failures;
        quorval::AnswerRound round;
        // Neither case gets as far as the processor.
        const PaymentCardForm::Processor processor {QUrl(), nullptr, std::chrono::milliseconds(10)};
        const auto token = testing_support::runTask(card.createCardToken(
            c.key, processor, round.ticket(), [&](const QString& message) { failures << message; }));
        // Two optionals are nested: the outer one comes from runTask and must hold a value before
        // it is dereferenced, the inner one is the token, expected to be absent.
        ASSERT_TRUE(token.has_value()) << c.name;
        EXPECT_EQ(*token, std::nullopt) << c.name;
        // Comparing whole lists also proves that the failure was reported exactly once.
        EXPECT_EQ(failures, QStringList {c.failure}) << c.name;
    }
}

} // namespace
