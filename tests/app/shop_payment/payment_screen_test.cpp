// The payment sheet's flow over the real provider, the fake catalogue and
// the fake card processor: the order, the methods, card payments (token,
// decline, time-out), code payments with their polling, the promo code,
// the end states and the two ways of leaving.

#include "payment_test_support.h"

#include <QRegularExpression>

namespace {

using namespace payment_testing;

// Adds nothing to the shared fixture; the name groups the tests that drive the whole sheet from
// opening to close.
class PaymentScreenTest : public PaymentFixture { };

TEST_F(PaymentScreenTest, OpeningSendsOneOrderAndOffersItsMethodsInOrder)
{
    // "apple" and "mystery" have no tile in the sheet, so they must be missing from the offered
    // list while the other four keep their places.
    catalogue.paymentMethods = {"card", "apple", "alipay", "mystery", "wechat_pay", "balance"};
    open("p-monthly", 2, 1998);
    ASSERT_EQ(screen->state(), PaymentState::selectMethod);
    const QList<Json> sent = bodies("POST", "/v1/order");
    ASSERT_EQ(sent.size(), 1);
    // The request's "amount" is the quantity, 2, and not the price of 1998 cents, which only the
    // sheet shows. Comparing the dumped text also pins the order of the keys and rules out extra
    // ones.
    EXPECT_EQ(sent.first().dump(), R"({"product_id":"p-monthly","amount":2})");
    EXPECT_EQ(screen->offeredMethods(), (QStringList {"card", "alipay", "wechat_pay", "balance"}));
    EXPECT_EQ(screen->publishableKey(), std::optional<QString>(QString::fromLatin1(FakeCatalogue::kPublishableKey)));
    EXPECT_FALSE(screen->primaryEnabled());
    EXPECT_EQ(screen->amountText(), QStringLiteral("A$19.98"));

    // A second order while one is held fails and sends nothing.
    awaitVoid(screen->createOrder());
    // The order made by open is still held, so the refusal comes from the sheet itself: the state
    // turns to error while the request count stays at 1.
    EXPECT_EQ(screen->state(), PaymentState::error);
    EXPECT_EQ(screen->errorText(), en->pendingOrderMustBeCancelled());
    EXPECT_EQ(requests("POST", "/v1/order"), 1);
}

TEST_F(PaymentScreenTest, AProductWithoutIdSendsAnEmptyProductId)
{
    // The missing product does not stop the request: an empty id goes out with the default
    // quantity of 1, and the sheet ends in its error state.
    open(nullptr);
    const QList<Json> sent = bodies("POST", "/v1/order");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().dump(), R"({"product_id":"","amount":1})");
    EXPECT_EQ(screen->state(), PaymentState::error);
}

TEST_F(PaymentScreenTest, ThePublishableKeyIsDecodedPrefixedAndRefusedWhenItCouldChangeAHeader)
{
    struct Case {
        QByteArray decoded;
        std::optional<QString> key; // none: the order fails
    };
    // The decoded key is sent in the Authorization header of the token request, so it may hold
    // neither line breaks, which would start a new header, nor spaces. A key that lacks "pk_" gets
    // it put in front.
    const Case cases[] = {
        {"pk_test_abc", QStringLiteral("pk_test_abc")},
        {"test_abc", QStringLiteral("pk_test_abc")},
        {"pk_x\r\nX-Evil: 1", std::nullopt},
        {"pk live", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoded.toStdString());
        Json order = {{"id", "ord-key"}, {"product_id", "p-monthly"}, {"amount", 1}, {"status", "pending"},
            {"payment_methods", {"card"}}, {"pk", c.decoded.toBase64().toStdString()}};
        // Scripted before open, because opening the sheet is what sends the order that takes this
        // answer.
        backend.scriptOnce("POST", QStringLiteral("/v1/order"), FakeAnswer::success(order));
        open();
        if (c.key) {
            EXPECT_EQ(screen->state(), PaymentState::selectMethod);
            EXPECT_EQ(screen->publishableKey(), c.key);
        } else {
            EXPECT_EQ(screen->state(), PaymentState::error);
            EXPECT_EQ(screen->errorText(), en->couldNotCompletePayment());
            EXPECT_FALSE(screen->publishableKey().has_value());
        }
    }
    // Here the field is not base64 at all, so the order already fails at decoding and not at the
    // check of the characters.
    backend.scriptOnce("POST", QStringLiteral("/v1/order"),
        FakeAnswer::success(Json {{"id", "ord-key"}, {"payment_methods", {"card"}}, {"pk", "%%not base64%%"}}));
    open();
    EXPECT_EQ(screen->state(), PaymentState::error);
}

TEST_F(PaymentScreenTest, OrderFailuresShowTheirTexts)
{
    struct Case {
        // Run just before the sheet opens. The first two rows script a single order answer, which
        // that row uses up; the third changes the signed-in session, which the loop does not
        // restore, so it has to stay last.
        std::function<void()> arrange;
        QString shown;
    };
    const Case cases[] = {
        {[this] { backend.scriptOnce("POST", QStringLiteral("/v1/order"), FakeAnswer::envelope(404, "NotFound")); },
            en->couldNotCompletePayment()},
        {[this] {
             backend.scriptOnce(
                 "POST", QStringLiteral("/v1/order"), FakeAnswer::envelope(400, "Insufficient wallet balance"));
         },
            en->insufficientBalance()},
        {[] {
             provider_testing::ProviderFixture::signInAs(Json {{"id", "1001"}}, QString());
         },
            en->pleaseLoginFirstToPurchase()},
    };
    for (const Case& c : cases) {
        c.arrange();
        open();
        EXPECT_EQ(screen->state(), PaymentState::error);
        EXPECT_EQ(screen->errorText(), c.shown);
        EXPECT_EQ(screen->primaryLabel(), en->tryAgain());
        EXPECT_EQ(screen->leaveLabel(), en->close());
    }
}

TEST_F(PaymentScreenTest, ACardPaymentGetsATokenPaysAtOnceAndClosesASecondLater)
{
    // Read before the payment, so that the last line can tell that the completed order really
    // extended the account and did not just change its status.
    const QDateTime before = catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->expiresAt;
    open("p-monthly", 1, 999);
    payByCard(FakeCardProcessor::kVisaNumber);
    ASSERT_TRUE(waitForState(PaymentState::success));
    // Success leaves both buttons off until the sheet closes by itself, so a late press can
    // neither pay again nor start to cancel the paid order.
    EXPECT_FALSE(screen->leaveEnabled());
    EXPECT_FALSE(screen->primaryEnabled());
    EXPECT_EQ(screen->primaryLabel(), en->processing());

    ASSERT_EQ(processorServer.requests().size(), 1);
    const fakes::FakeRequest& tokenRequest = processorServer.requests().first();
    EXPECT_EQ(tokenRequest.path, QStringLiteral("/v1/tokens"));
    EXPECT_EQ(tokenRequest.header("Authorization"), QByteArray("Bearer ") + FakeCatalogue::kPublishableKey);
    EXPECT_EQ(tokenRequest.header("Content-Type"), "application/x-www-form-urlencoded");
    // The body is form-encoded, so the brackets appear as %5B and %5D. The expiry typed as 11/31
    // is sent as month 11 and the full year 2031.
    EXPECT_EQ(tokenRequest.body,
        "card%5Bnumber%5D=4242424242424242&card%5Bexp_month%5D=11&card%5Bexp_year%5D=2031"
        "&card%5Bcvc%5D=737");
    const QList<Json> paid = bodies("POST", "/v1/payment");
    ASSERT_EQ(paid.size(), 1);
    // The payment names the held order and carries the processor's token in place of the card
    // data. As the whole text is compared, an unexpected field such as a promo code would fail
    // here.
    EXPECT_EQ(paid.first().dump(),
        R"({"id":")" + screen->orderId()->toStdString() + R"(","method":"card","token":")"
            + processor.issued.back().token + R"("})");

    // Checks both sides of the closing delay: nothing at 999 ms and exactly one close at 1000 ms.
    clock->advance(999ms);
    EXPECT_EQ(closes->count(), 0);
    clock->advance(1ms);
    ASSERT_EQ(closes->count(), 1);
    const QVariantMap result = closes->first().first().toMap();
    EXPECT_EQ(result.value("success"), true);
    EXPECT_EQ(result.value("order_id").toString(), *screen->orderId());
    EXPECT_EQ(result.value("payment_method"), "card");
    EXPECT_EQ(result.value("cashback_credited"), false);
    EXPECT_EQ(orderNamed(*screen->orderId())->status, "completed");
    EXPECT_GT(catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->expiresAt, before);
}

TEST_F(PaymentScreenTest, ADeclinedCardShowsTheProcessorsTextAndTheRetryKeepsTheCard)
{
    open();
    payByCard(FakeCardProcessor::kDeclinedNumber);
    ASSERT_TRUE(waitForState(PaymentState::error));
    EXPECT_EQ(screen->errorText(), QString::fromLatin1(FakeCardProcessor::kDeclineMessage));
    // The decline comes from the processor while the token is made, so no payment has reached the
    // backend and the order is still open for the retry to cancel.
    EXPECT_EQ(requests("POST", "/v1/payment"), 0);
    const QString firstOrder = *screen->orderId();

    screen->primaryAction();
    // Waits for the new order's id as well as the state, because the retry first cancels the old
    // order and then makes another; the state alone would not tell which order the sheet holds.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return screen->state() == PaymentState::selectMethod && screen->orderId() != firstOrder; }, 10s));
    EXPECT_EQ(orderNamed(firstOrder)->status, "cancelled");
    EXPECT_EQ(requests("POST", "/v1/order"), 2);
    // The number is kept as the field shows it, in groups of four, and the expiry with its slash.
    // The user need not type the card again for the new order.
    EXPECT_EQ(screen->cardNumber(), QStringLiteral("4000 0000 0000 0002"));
    EXPECT_EQ(screen->expiry(), QStringLiteral("11/31"));
    EXPECT_EQ(screen->cvc(), QStringLiteral("737"));
    EXPECT_TRUE(screen->isCardNumberValid());
    // The method the user chose stays chosen for the new order.
    EXPECT_EQ(screen->selectedMethod(), QStringLiteral("card"));
}

// The code the user applied is not lost to a declined card: the retry's new
// order is paid with it.
TEST_F(PaymentScreenTest, TheRetryAfterADeclineKeepsTheAppliedPromoForTheNewOrder)
{
    open();
    // Put into the catalogue before the apply, which asks the backend for the code's percentage.
    catalogue.promoCodes["TWENTY20"] = 20;
    screen->editPromo(QStringLiteral("TWENTY20"));
    awaitVoid(screen->applyPromoCode());
    ASSERT_TRUE(screen->hasAppliedPromo());
    payByCard(FakeCardProcessor::kDeclinedNumber);
    ASSERT_TRUE(waitForState(PaymentState::error));
    const QString firstOrder = *screen->orderId();

    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return screen->state() == PaymentState::selectMethod && screen->orderId() != firstOrder; }, 10s));
    EXPECT_EQ(screen->appliedPromoCode(), std::optional<QString>(QStringLiteral("TWENTY20")));
    EXPECT_EQ(screen->promoPercent(), 20);
    EXPECT_EQ(screen->promoAppliedLine(), QStringLiteral("Applied TWENTY20 (20% off)"));
    EXPECT_FALSE(screen->promoError());

    // Pays by a code method this time, so the second payment does not depend on the processor that
    // declined the card.
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    const QList<Json> sent = bodies("POST", "/v1/payment");
    // A single payment in all shows that the declined card never got as far as the backend; the
    // one sent carries the second order's id and the code applied before the first.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("id", ""), screen->orderId()->toStdString());
    EXPECT_EQ(sent.first().value("promo_code", ""), "TWENTY20");
}

// The remove button takes its throttle, and none of a burst's taps removes
// a code that was applied less than a second ago.
TEST_F(PaymentScreenTest, TheRemoveTapIsRefusedWithinASecondOfTheApply)
{
    open();
    screen->editPromo(QStringLiteral("WELCOM10"));
    awaitVoid(screen->applyPromoCode());
    ASSERT_TRUE(screen->hasAppliedPromo());
    // Taps at 0 ms and 999 ms are refused and the one at 1000 ms works. The wait is counted from
    // the apply and a refused tap does not start it again, or the third tap, 1 ms after the
    // second, would fail too.
    screen->tapRemovePromo();
    clock->advance(PaymentScreen::promoRemoveGrace - 1ms);
    screen->tapRemovePromo();
    EXPECT_TRUE(screen->hasAppliedPromo());
    clock->advance(1ms);
    screen->tapRemovePromo();
    EXPECT_FALSE(screen->hasAppliedPromo());
    EXPECT_EQ(screen->promoText(), QString());
}

TEST_F(PaymentScreenTest, ATokenRequestWithoutAnswerEndsAfterThirtySeconds)
{
    open();
    payByCard(FakeCardProcessor::kHangingNumber);
    // The clock may move only once the request has reached the processor; moved earlier, the 30
    // seconds could pass before the request they limit had begun.
    ASSERT_TRUE(testing_support::waitUntil([&] { return processor.requests == 1; }, 10s));
    clock->advance(29'999ms);
    // The clock is moved by hand but the event loop runs in real time. This short spin lets a
    // time-out that fired too early show itself before the state is read.
    testing_support::spin(50ms);
    EXPECT_EQ(screen->state(), PaymentState::processing);
    clock->advance(1ms);
    ASSERT_TRUE(waitForState(PaymentState::error));
    EXPECT_EQ(screen->errorText(), en->failedToProcessCard() + QStringLiteral(": ") + en->requestTimedOut());
    EXPECT_EQ(requests("POST", "/v1/payment"), 0);
}

TEST_F(PaymentScreenTest, NoLogLineHoldsTheCardAcrossTokenDeclineAndTimeOut)
{
    // Made before the first sheet opens, so that the lines of all three runs are collected.
    LogCapture capture;
    for (const char* number :
        {FakeCardProcessor::kVisaNumber, FakeCardProcessor::kDeclinedNumber, FakeCardProcessor::kHangingNumber}) {
        SCOPED_TRACE(number);
        open();
        payByCard(number, "0931", "739");
        // The result is ignored on purpose. The accepted and the declined card end within this
        // wait, while the hanging one is still processing afterwards and needs the clock moved
        // past its 30 seconds.
        testing_support::waitUntil([&] { return screen->state() != PaymentState::processing; }, 3s);
        if (screen->state() == PaymentState::processing)
            clock->advance(30s);
        ASSERT_TRUE(testing_support::waitUntil([&] { return screen->state() != PaymentState::processing; }, 10s));
    }
    static const QRegularExpression address(QStringLiteral("127\\.0\\.0\\.\\d+:\\d+"));
    for (QString line : LogCapture::captured()) {
        // The local address goes first, because its digits, the port's above all, could match one
        // of the short numbers searched for below by chance.
        line.remove(address);
        for (const char* number :
            {FakeCardProcessor::kVisaNumber, FakeCardProcessor::kDeclinedNumber, FakeCardProcessor::kHangingNumber}) {
            // Only the line's digits are compared, so a number logged in groups, with spaces or
            // dashes between them, is found as well.
            EXPECT_FALSE(quorval::digitsOf(line).contains(QLatin1String(number))) << line.toStdString();
        }
        for (const char* card : {"09/31", "card[", "card%5B", "exp_month", "cvc="}) {
            EXPECT_FALSE(line.contains(QLatin1String(card))) << line.toStdString();
        }
        // The security code and the year are short enough to turn up in unrelated lines, such as
        // times or sizes, so they are looked for only in the payment's own lines.
        if (line.contains(QLatin1String("[Payment]"))) {
            for (const char* part : {"739", "2031"}) {
                EXPECT_FALSE(line.contains(QLatin1String(part))) << line.toStdString();
            }
        }
    }
    // Keeps the test from passing on an empty capture: if the token step logged nothing, the
    // searches above would prove nothing.
    EXPECT_FALSE(LogCapture::captured().filter(QStringLiteral("[Payment] createStripeToken")).isEmpty());
}

TEST_F(PaymentScreenTest, AFullDiscountPaysByCardWithoutTheCardForm)
{
    open();
    screen->editPromo(QStringLiteral("freepass"));
    awaitVoid(screen->applyPromoCode());
    ASSERT_EQ(screen->promoDiscount(), std::optional<int>(100));
    // The code is applied, yet a full discount leaves nothing to pay and so no cashback to
    // promise; the result handed over at the close says the same.
    EXPECT_EQ(screen->promoCashbackNote(), QString());
    EXPECT_EQ(screen->promoAppliedLine(), QStringLiteral("Applied FREEPASS (100% off)"));
    screen->selectMethod(QStringLiteral("card"));
    screen->primaryAction();
    // With nothing to charge, the card method skips the form and pays at once. The payment goes
    // out without a token, and the processor is never asked.
    EXPECT_NE(screen->state(), PaymentState::cardInput);
    ASSERT_TRUE(waitForState(PaymentState::success));
    const QList<Json> paid = bodies("POST", "/v1/payment");
    ASSERT_EQ(paid.size(), 1);
    EXPECT_FALSE(paid.first().contains("token"));
    EXPECT_EQ(paid.first().value("promo_code", ""), "FREEPASS");
    EXPECT_EQ(processor.requests, 0);
    clock->advance(1s);
    ASSERT_EQ(closes->count(), 1);
    EXPECT_EQ(closes->first().first().toMap().value("cashback_credited"), false);
}

TEST_F(PaymentScreenTest, AWeChatPaymentShowsItsCodeCountsDownAndCompletesWhilePolling)
{
    fakes::CatalogueAccount* demo = catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
    // Copied now, since the pointer above refers to the live account, whose balance changes when
    // the cashback is credited.
    const std::int64_t walletBefore = demo->balance;
    open("p-monthly", 1, 999);
    screen->editPromo(QStringLiteral("WELCOM10"));
    awaitVoid(screen->applyPromoCode());
    ASSERT_EQ(screen->promoDiscount(), std::optional<int>(10));
    screen->selectMethod(QStringLiteral("wechat_pay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    EXPECT_TRUE(screen->paymentUrl().startsWith(backend.origin() + QStringLiteral("/pay/")));
    EXPECT_EQ(screen->qrInstruction(), en->openWeChatToScan());
    // 10% of 999 cents is 99.9, which rounds to 100 and shows as A$1.00. The wallet must grow by
    // the same 100 cents at the end.
    EXPECT_EQ(screen->qrCashbackText(), en->promoCashbackAmount(QStringLiteral("A$1.00")));
    EXPECT_EQ(screen->title(), en->scanToPay());

    // The countdown runs from 15 down to 1 on the action bar.
    EXPECT_EQ(screen->secondsToNextCheck(), 15);
    EXPECT_EQ(screen->primaryLabel(), en->pleaseWaitSeconds(15));
    EXPECT_FALSE(screen->primaryEnabled());
    QList<int> shown;
    // Only 14 of the 15 seconds are stepped here. The next one makes the check due and puts the
    // countdown back to 15, so it is tested apart.
    for (int second = 1; second < 15; ++second) {
        clock->advance(1s);
        shown << screen->secondsToNextCheck();
    }
    EXPECT_EQ(shown, (QList<int> {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    clock->advance(1s);
    EXPECT_EQ(screen->secondsToNextCheck(), 15);
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("PUT", "/v1/confirm/payment/{id}") == 1; }, 5s));
    settle();
    // The first check finds the payment still pending, which leaves the code on show and the
    // polling running.
    EXPECT_EQ(screen->state(), PaymentState::qrCode);

    // Scanning the code pays; the next check completes.
    ASSERT_TRUE(catalogue.payPayment(*screen->paymentId()));
    nextCheck();
    ASSERT_TRUE(waitForState(PaymentState::success));
    EXPECT_EQ(requests("PUT", "/v1/confirm/order/{id}"), 1);
    clock->advance(1s);
    ASSERT_EQ(closes->count(), 1);
    EXPECT_EQ(closes->first().first().toMap().value("cashback_credited"), true);
    EXPECT_EQ(demo->balance - walletBefore, 100);
}

TEST_F(PaymentScreenTest, EndStatusesOfTheChecksAndTheTimeOut)
{
    struct Case {
        std::optional<std::string> status;
        PaymentState end;
        QString shown;
    };
    const Case cases[] = {
        {"failed", PaymentState::error, en->paymentWasDeclined()},
        {"cancelled", PaymentState::error, en->paymentWasDeclined()},
        {"completed", PaymentState::success, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.status);
        // Sets the status the catalogue gives to the checks. It has to be in place before the
        // sheet's first check, and every row replaces the one before.
        catalogue.scriptedConfirmStatus = c.status;
        open();
        screen->selectMethod(QStringLiteral("alipay"));
        screen->primaryAction();
        ASSERT_TRUE(waitForState(PaymentState::qrCode));
        EXPECT_EQ(screen->qrInstruction(), en->scanWithPhoneToCompletePayment());
        nextCheck();
        ASSERT_TRUE(waitForState(c.end));
        if (c.end == PaymentState::error) {
            EXPECT_EQ(screen->errorText(), c.shown);
        }
        // An end of either kind must stop the polling, or further checks would go out for a
        // payment that is already settled.
        EXPECT_FALSE(screen->isPolling());
    }
}

TEST_F(PaymentScreenTest, TheSixtiethDueCheckGivesUpWithTheTimeOutText)
{
    open();
    screen->selectMethod(QStringLiteral("wechat_pay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    // The first 59 checks are sent and leave the code on show. The 60th one due sends nothing and
    // gives up, which is why the request count is still 59 after the last step.
    for (int check = 1; check < PaymentScreen::maxStatusChecks; ++check)
        nextCheck();
    EXPECT_EQ(requests("PUT", "/v1/confirm/payment/{id}"), 59);
    EXPECT_EQ(screen->state(), PaymentState::qrCode);
    clock->advance(PaymentScreen::pollInterval);
    // Read straight after the clock moves, without waiting: giving up needs no answer from the
    // backend.
    EXPECT_EQ(screen->state(), PaymentState::error);
    EXPECT_EQ(screen->errorText(), en->paymentVerificationTimedOut());
    EXPECT_EQ(requests("PUT", "/v1/confirm/payment/{id}"), 59);
}

TEST_F(PaymentScreenTest, ARefusedMethodClosesTheSheetForTheUnavailableDialog)
{
    // The text names the method and a minimum, so it is read as a refusal of the method and not as
    // a failed payment. The sheet then raises its unavailable signal, and the order is not
    // cancelled.
    backend.scriptOnce(
        "POST", QStringLiteral("/v1/payment"), FakeAnswer::envelope(400, "Validation error: method min amount"));
    open();
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return unavailable->count() == 1; }, 10s));
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 0);
}

TEST_F(PaymentScreenTest, TwoFailedCancellationsShowTheErrorThenClose)
{
    open();
    // A lasting script, not a single one, because both presses must fail. The first failure keeps
    // the sheet open with the error; the second closes it all the same, so a broken backend cannot
    // trap the user.
    backend.script("DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::envelope(500, "nope"));
    screen->leave();
    ASSERT_TRUE(waitForState(PaymentState::error));
    EXPECT_EQ(screen->errorText(), en->couldNotCancelPendingOrder());
    EXPECT_EQ(snacks, QStringList {en->couldNotCancelPendingOrder()});
    EXPECT_FALSE(screen->isCancelling());
    EXPECT_EQ(closes->count(), 0);
    screen->leave();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
    EXPECT_FALSE(closes->first().first().isValid());
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 2);
}

TEST_F(PaymentScreenTest, LeavingCancelsTheOrderAndClosesWithoutResult)
{
    open();
    const QString order = *screen->orderId();
    screen->leave();
    // Set within the call itself, before any answer, so a second press already finds the leave
    // button off.
    EXPECT_TRUE(screen->isCancelling());
    EXPECT_FALSE(screen->leaveEnabled());
    ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
    // The close signal carries an invalid value when the sheet is left, and a map only after a
    // success; the receiver can tell the two apart by that.
    EXPECT_FALSE(closes->first().first().isValid());
    EXPECT_EQ(orderNamed(order)->status, "cancelled");
}

// Pay pressed while the order is being cancelled pays nothing: the sheet
// is on its way out for that order.
TEST_F(PaymentScreenTest, PayPressedWhileTheOrderIsCancelledSendsNoPayment)
{
    open();
    // A method is chosen first so that the button is on; when it goes off below, only the
    // cancellation can be the cause.
    screen->selectMethod(QStringLiteral("alipay"));
    ASSERT_TRUE(screen->primaryEnabled());
    // The slow answer keeps the cancellation open for 800 ms, which gives the press below a moment
    // to land in.
    backend.script(
        "DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::success(nullptr).after(std::chrono::milliseconds(800)));
    screen->leave();
    ASSERT_TRUE(screen->isCancelling());
    EXPECT_FALSE(screen->primaryEnabled());
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("DELETE", "/v1/order/{id}") == 1; }, 10s));
    // Calls the action although its button is off: the action has to refuse by itself and not rely
    // on the button's state.
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
    EXPECT_EQ(requests("POST", "/v1/payment"), 0);
}

TEST_F(PaymentScreenTest, ADoublePressSendsOneRequest)
{
    open();
    screen->editPromo(QStringLiteral("SPRING25"));
    screen->applyPromo();
    // Comes before the event loop has run again, so the first call must have marked itself busy at
    // once for this one to be dropped. The two presses of the payment below follow the same rule.
    screen->applyPromo();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen->isApplyingPromo(); }, 10s));
    EXPECT_EQ(requests("POST", "/v1/promo"), 1);
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    // Gives a second payment request time to arrive before the count is taken; without it a late
    // duplicate would be missed.
    settle();
    EXPECT_EQ(requests("POST", "/v1/payment"), 1);
}

} // namespace

// The backend restarted without the session while the code waits: the
// check's 401 asks for a sign-in once, the order stays, checks failing for
// a minute say so, and once signed in again a paid order completes.
TEST_F(PaymentScreenTest, AForgottenSessionWhileWaitingAsksForASignInAndThePaymentStillCompletes)
{
    open();
    screen->selectMethod(QStringLiteral("wechat_pay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    const QString order = *screen->orderId();
    // The expectations below are relative to this count, so calls made while the sheet was opened
    // do not matter.
    const int hookCallsBefore = sessionHookCalls;

    restartWithoutSessions();
    QStringList trouble;
    // The checks are due at 15, 30, 45, 60 and 75 seconds. The first failure is at 15, so only the
    // fifth is a full minute after it and brings up the warning; the earlier four show nothing.
    for (int check = 0; check < 5; ++check) {
        nextCheck();
        trouble << screen->checkTroubleText();
    }
    // Five refused checks ask for only one sign-in. Neither the sheet nor its polling ends
    // meanwhile, so the payment can still be found once the session is back.
    EXPECT_EQ(sessionHookCalls, hookCallsBefore + 1);
    EXPECT_EQ(screen->state(), PaymentState::qrCode);
    EXPECT_TRUE(screen->isPolling());
    // The fifth failing check is a minute after the first.
    EXPECT_EQ(trouble, (QStringList {{}, {}, {}, {}, en->paymentStatusCheckFailing()}));
    EXPECT_EQ(orderNamed(order)->status, "pending");

    signInAccount(FakeCatalogue::kDemoEmail);
    ASSERT_TRUE(catalogue.payPayment(*screen->paymentId()));
    nextCheck();
    ASSERT_TRUE(waitForState(PaymentState::success));
    EXPECT_EQ(screen->checkTroubleText(), QString());
    EXPECT_EQ(sessionHookCalls, hookCallsBefore + 1);
}

TEST_F(PaymentScreenTest, ChecksFailingForAMinuteWhileTheBackendIsDownSaySoUntilOneGetsThrough)
{
    open();
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::qrCode));
    stopBackend();
    for (int check = 0; check < 5; ++check) {
        clock->advance(PaymentScreen::pollInterval);
        // With the backend stopped there is no arriving request to wait for, so the sheet's own
        // count of checks tells that this one has begun.
        ASSERT_TRUE(testing_support::waitUntil([&] { return screen->pollCount() == check + 1; }, 5s));
        // Its retries on a refused connection end well inside this.
        settle();
        testing_support::spin(300ms);
        settle();
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen->checkTroubleText().isEmpty(); }, 10s));
    EXPECT_EQ(screen->checkTroubleText(), en->paymentStatusCheckFailing());
    EXPECT_EQ(screen->state(), PaymentState::qrCode);
    // A refused connection says nothing about the session, so unlike the 401 case above it must
    // not ask for a sign-in.
    EXPECT_EQ(sessionHookCalls, 0);

    startBackend();
    nextCheck();
    // One check that gets through clears the warning even though the payment is still pending: the
    // warning is about the checks, not about the payment.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->checkTroubleText().isEmpty(); }, 10s));
    EXPECT_EQ(screen->state(), PaymentState::qrCode);
}

TEST_F(PaymentScreenTest, CancellingWithAForgottenSessionSaysTheSessionExpired)
{
    open();
    restartWithoutSessions();
    const int hookCallsBefore = sessionHookCalls;
    screen->leave();
    ASSERT_TRUE(waitForState(PaymentState::error));
    // The lost session is named in place of the usual text about an order that could not be
    // cancelled, both in the panel and in the notice, and the sign-in is asked for once.
    EXPECT_EQ(screen->errorText(), en->sessionExpiredMessage());
    EXPECT_EQ(snacks, QStringList {en->sessionExpiredMessage()});
    EXPECT_EQ(sessionHookCalls, hookCallsBefore + 1);
}

TEST_F(PaymentScreenTest, TheBalanceMethodWaitsForTheWalletsFiguresWhenTheyAreNotKnown)
{
    // Straight to the shop: the wallet page was never opened.
    ASSERT_FALSE(api->walletFiguresKnown());
    open("p-monthly", 1, 999, PaymentScreen::balanceNotKnown);
    // The unknown balance is a negative marker, so a value of 0 or more means that the wallet's
    // answer has arrived.
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->availableBalanceValue() >= 0; }, 10s));
    const fakes::CatalogueAccount* demo = catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
    // Money still clearing cannot be spent and is taken off the balance. What is left, A$822.50,
    // easily covers the price of A$9.99.
    EXPECT_EQ(screen->availableBalanceValue(), double(demo->balance - demo->clearingBalance));
    EXPECT_TRUE(screen->balanceEnabled());
    EXPECT_EQ(screen->balanceSubtitle(), en->balance() + QStringLiteral(": A$822.50"));
}

TEST_F(PaymentScreenTest, WhileTheWalletLoadsTheBalanceMethodIsNotOffered)
{
    backend.hold("GET", QStringLiteral("/v1/wallet"));
    open("p-monthly", 1, 999, PaymentScreen::balanceNotKnown);
    EXPECT_FALSE(screen->balanceEnabled());
    EXPECT_EQ(screen->balanceSubtitle(), en->paymentBalanceChecking());
    // The choice is ignored and not kept for later, so the sheet cannot pay from a balance it has
    // not seen. The tile comes on by itself once the held answer is released.
    screen->selectMethod(QStringLiteral("balance"));
    EXPECT_FALSE(screen->hasSelectedMethod());
    backend.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->balanceEnabled(); }, 10s));
}

// The wallet's answer held back until the sheet went fills the provider, not
// the sheet that no longer asks.
TEST_F(PaymentScreenTest, AWalletAnswerAfterTheSheetWentChangesNothingOnIt)
{
    backend.hold("GET", QStringLiteral("/v1/wallet"));
    open("p-monthly", 1, 999, PaymentScreen::balanceNotKnown);
    // Attached after the opening, so that it counts only the changes that follow, and before the
    // dispose, so that none of them is missed.
    QSignalSpy inputs(screen.get(), &PaymentScreen::inputsChanged);
    screen->dispose();
    backend.release();
    // Waiting for the provider's figures proves that the answer did arrive. Without this, the
    // silence checked next could simply mean that it was still on its way.
    ASSERT_TRUE(testing_support::waitUntil([&] { return api->walletFiguresKnown(); }, 10s));
    // Here the time-out is the wanted result: a full second without a change signal. The balance
    // also keeps its negative marker for "not known".
    EXPECT_FALSE(testing_support::waitUntil([&] { return inputs.count() > 0; }, 1s));
    EXPECT_LT(screen->availableBalanceValue(), 0);
}
