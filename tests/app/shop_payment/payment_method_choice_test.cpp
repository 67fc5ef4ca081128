// The method panel and the promo code: the balance tile, the offered
// methods and the promo check, over the sheet and on their own.

#include "payment_test_support.h"

#include "shop/payment/payment_method_choice.h"

namespace {

using namespace payment_testing;
using quorval::PaymentMethodChoice;

// Runs the choice behind a whole sheet with the fake backend, while MethodChoiceAlone further down
// builds the same class with nothing but its texts.
class PaymentMethodChoiceTest : public PaymentFixture { };

TEST_F(PaymentMethodChoiceTest, TheBalanceTileFollowsThePromoPercentage)
{
    // The arguments are product, quantity, price and balance, the last two in cents. A balance of
    // 1000 is 250 short of 1250; the 20% code lowers the price to exactly 1000, and an equal
    // balance is enough to turn the tile on.
    open("p-monthly", 1, 1250, 1000);
    EXPECT_FALSE(screen->balanceEnabled());
    EXPECT_EQ(screen->balanceSubtitle(), en->insufficientBalance());
    catalogue.promoCodes["TWENTY20"] = 20;
    screen->editPromo(QStringLiteral("twenty20"));
    awaitVoid(screen->applyPromoCode());
    EXPECT_TRUE(screen->balanceEnabled());
    EXPECT_EQ(screen->balanceSubtitle(), en->balance() + QStringLiteral(": A$10.00"));
    screen->selectMethod(QStringLiteral("balance"));
    EXPECT_TRUE(screen->hasSelectedMethod());
    screen->removePromoCode();
    EXPECT_FALSE(screen->balanceEnabled());
    EXPECT_TRUE(screen->primaryEnabled());
    EXPECT_EQ(screen->promoText(), QString());
}

TEST_F(PaymentMethodChoiceTest, PromoStates)
{
    open();
    // The requests column is a running total over the whole table, not a count per row. The three
    // letters kept from "ab c" are refused before anything is sent, so the total stays at 0 until
    // the second row.
    struct Case {
        const char* typed;
        const char* kept;
        std::optional<QString> error;
        std::optional<int> percent;
        int requests;
    };
    // A code worth 0% still counts as applied: the percentage is then a present 0, unlike the
    // missing value of a refused code. Testing the number for truth instead of presence would mix
    // the two up.
    catalogue.promoCodes["ZEROPCT0"] = 0;
    const Case cases[] = {
        {"ab c", "ABC", en->promoCodeMustBe8Characters(), std::nullopt, 0},
        {"welcom10x", "WELCOM10", std::nullopt, 10, 1},
        {"NOSUCH00", "NOSUCH00", en->promoCodeNotValid(), std::nullopt, 2},
        {"zeropct0", "ZEROPCT0", std::nullopt, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each row starts from a cleared code, so an applied code or an error left by the row
        // before cannot pass for this row's result.
        screen->removePromoCode();
        screen->editPromo(QString::fromLatin1(c.typed));
        EXPECT_EQ(screen->promoText(), QString::fromLatin1(c.kept));
        awaitVoid(screen->applyPromoCode());
        EXPECT_EQ(screen->promoError(), c.error);
        EXPECT_EQ(screen->promoDiscount(), c.percent);
        EXPECT_EQ(screen->hasAppliedPromo(), c.percent.has_value());
        EXPECT_EQ(requests("POST", "/v1/promo"), c.requests);
        EXPECT_FALSE(screen->isApplyingPromo());
    }
    // The last row left ZEROPCT0 applied, so a code is in force here, and a discount of 0% gives
    // no cashback line.
    EXPECT_EQ(screen->promoCashbackNote(), QString());
    screen->removePromoCode();
    screen->editPromo(QStringLiteral("WELCOM10"));
    awaitVoid(screen->applyPromoCode());
    EXPECT_EQ(screen->promoAppliedLine(), QStringLiteral("Applied WELCOM10 (10% off)"));
    EXPECT_EQ(screen->promoCashbackNote(), en->promoCashbackPercent(10));
    // A refusal with code 500 shows the generic text; the input stays.
    backend.scriptOnce("POST", QStringLiteral("/v1/promo"), FakeAnswer::envelope(500, "Not here"));
    // WELCOM10 is still applied when this second request is refused. The refusal takes the applied
    // state away but leaves the typed text, so the user can try again without typing.
    awaitVoid(screen->applyPromoCode());
    EXPECT_EQ(screen->promoError(), std::optional<QString>(en->couldNotCompletePayment()));
    EXPECT_FALSE(screen->hasAppliedPromo());
    EXPECT_EQ(screen->promoText(), QStringLiteral("WELCOM10"));
}

// ---- on its own ----

class MethodChoiceAlone : public ::testing::Test {
protected:
    // Declared before the choice because the choice's callback reads it: members are destroyed in
    // reverse order, so the texts outlive the object that asks for them.
    std::unique_ptr<quorval::AppLocalizations> en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    PaymentMethodChoice choice {[this]() -> quorval::AppLocalizations& { return *en; }};
};

TEST_F(MethodChoiceAlone, OnlyTiledMethodsAreOfferedInTheOrdersOrder)
{
    // Methods without a tile ("apple" and "unknown" here) are dropped, and the rest keep the order
    // they came in; the list is not sorted into an order of its own.
    choice.setPaymentMethods({"zip", "apple", "card", "unknown", "balance"});
    EXPECT_EQ(choice.offeredMethods(), (QStringList {"zip", "card", "balance"}));
    EXPECT_FALSE(choice.hasSelectedMethod());
    choice.choose(QStringLiteral("card"));
    EXPECT_EQ(choice.selectedMethod(), "card");
    choice.reset();
    EXPECT_FALSE(choice.hasSelectedMethod());
    EXPECT_TRUE(choice.offeredMethods().isEmpty());
}

TEST_F(MethodChoiceAlone, TheBalanceTileCountsTheDiscountTheAnswerReports)
{
    EXPECT_FALSE(choice.balanceEnabled(1000, 1250));
    // Sets the percentage without any code having been typed or accepted. That is enough for the
    // price sum, 1250 less 250, but not for the lines that belong to an applied code.
    choice.setPromoDiscount(20);
    EXPECT_TRUE(choice.balanceEnabled(1000, 1250));
    EXPECT_EQ(choice.balanceSubtitle(1000, 1250), en->balance() + QStringLiteral(": A$10.00"));
    // The discount alone is not an applied code: no cashback line.
    EXPECT_EQ(choice.qrCashbackText(1250), QString());
}

TEST_F(MethodChoiceAlone, AShortCodeIsRefusedWithoutARequest)
{
    int changes = 0;
    QObject::connect(&choice, &PaymentMethodChoice::changed, [&] { ++changes; });
    // The hyphen and the space are dropped and the letters raised, which leaves three of the eight
    // characters a code needs. The edit and the refused apply together emit changed twice.
    choice.editPromo(QStringLiteral("a-b c"));
    EXPECT_EQ(choice.promoText(), "ABC");
    ASSERT_TRUE(testing_support::runTask(choice.applyPromoCode()));
    EXPECT_EQ(choice.promoError(), en->promoCodeMustBe8Characters());
    EXPECT_FALSE(choice.isApplyingPromo());
    EXPECT_EQ(changes, 2);
}

} // namespace
