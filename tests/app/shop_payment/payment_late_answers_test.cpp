// Answers that come after the user moved on in the payment sheet: a card
// token after Cancel, a retry's cancellation answered after Cancel, a promo
// check answered after a retry's reset. Each is held at the fake and let go
// once the user has moved on; none may lead to a request or a change. And
// a payment that went through while its answer was held or lost: it ends
// as paid, never as a failed cancellation.

#include "payment_test_support.h"

#include "api/api_client.h"

namespace {

using namespace payment_testing;

class PaymentLateAnswers : public PaymentFixture {
protected:
    int pendingOrders() const
    {
        int pending = 0;
        for (const auto& order : catalogue.orders)
            pending += order.status == "pending" ? 1 : 0;
        return pending;
    }
};

TEST_F(PaymentLateAnswers, ACardTokenThatArrivesAfterCancelPaysNothing)
{
    struct Case {
        const char* label;
        bool refuseCancel; // the DELETE fails: the sheet stays, in error
        bool tokenBeforeCancelAnswer; // the token lands while the DELETE is on its way
    };
    for (const Case c : {Case {"cancel answered", false, false}, Case {"cancel refused", true, false},
             Case {"cancel on its way", false, true}}) {
        SCOPED_TRACE(c.label);
        backend.clearRequests();
        const std::size_t paymentsBefore = catalogue.payments.size();
        open();
        const QString order = *screen->orderId();
        processorServer.hold("POST", QStringLiteral("/v1/tokens"));
        if (c.refuseCancel)
            backend.scriptOnce("DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::envelope(500, "nope"));
        if (c.tokenBeforeCancelAnswer)
            backend.hold("DELETE", QStringLiteral("/v1/order/{id}"));
        payByCard(FakeCardProcessor::kVisaNumber);
        ASSERT_TRUE(testing_support::waitUntil([&] { return processorServer.heldCount() == 1; }, 10s));
        ASSERT_TRUE(screen->leaveEnabled());
        screen->leave();
        ASSERT_TRUE(testing_support::waitUntil([&] { return requests("DELETE", "/v1/order/{id}") == 1; }, 10s));
        if (!c.tokenBeforeCancelAnswer) {
            if (c.refuseCancel)
                ASSERT_TRUE(waitForState(PaymentState::error));
            else
                ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
        }
        processorServer.release();
        testing_support::spin(300ms);
        settle();
        backend.release();
        settle();
        EXPECT_EQ(requests("POST", "/v1/payment"), 0);
        EXPECT_EQ(catalogue.payments.size(), paymentsBefore);
        EXPECT_EQ(orderNamed(order)->status, c.refuseCancel ? "pending" : "cancelled");
        if (c.refuseCancel)
            EXPECT_EQ(screen->state(), PaymentState::error);
        else
            EXPECT_EQ(closes->count(), 1);
        screen.reset();
        // The next case opens a new order of its own.
        if (c.refuseCancel)
            orderNamed(order)->status = "cancelled";
    }
}

TEST_F(PaymentLateAnswers, ARetryAnsweredAfterCancelLeavesNoNewOrder)
{
    const int pendingBefore = pendingOrders();
    open();
    backend.scriptOnce("POST", QStringLiteral("/v1/payment"), FakeAnswer::envelope(500, "boom"));
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::error));
    ASSERT_EQ(requests("POST", "/v1/order"), 1);

    // The retry's cancellation is held; the user presses Cancel meanwhile.
    backend.hold("DELETE", QStringLiteral("/v1/order/{id}"));
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
    ASSERT_TRUE(screen->leaveEnabled());
    screen->leave();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 2; }, 10s));
    backend.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
    testing_support::spin(300ms);
    settle();
    EXPECT_EQ(requests("POST", "/v1/order"), 1);
    EXPECT_EQ(pendingOrders(), pendingBefore);
    EXPECT_EQ(closes->count(), 1);
}

TEST_F(PaymentLateAnswers, APromoAnswerAfterARetrysResetIsDropped)
{
    open();
    screen->editPromo(QStringLiteral("SPRING25"));
    backend.hold("POST", QStringLiteral("/v1/promo"));
    screen->applyPromo();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
    backend.scriptOnce("POST", QStringLiteral("/v1/payment"), FakeAnswer::envelope(500, "boom"));
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::error));
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return requests("POST", "/v1/order") == 2 && screen->state() == PaymentState::selectMethod; }, 10s));
    EXPECT_FALSE(screen->isApplyingPromo());

    backend.release();
    testing_support::spin(300ms);
    settle();
    EXPECT_FALSE(screen->hasAppliedPromo());
    EXPECT_EQ(screen->promoPercent(), 0);
    EXPECT_FALSE(screen->isApplyingPromo());
    EXPECT_TRUE(screen->promoText().isEmpty());
}

// The backend pays the order at POST /payment; the sheet either gets the
// answer only after Cancel, or never gets it.
TEST_F(PaymentLateAnswers, APaymentThatWentThroughEndsAsPaidWhateverItsAnswerDid)
{
    enum class Answer { heldPastCancel, lost, lostThenStatusLost };
    struct Case {
        const char* label;
        Answer answer;
        bool paid; // a card payment is paid at once, a code payment is not
        // What the sheet says before any further tap, none for success.
        const char* firstError;
    };
    const Case cases[] = {
        {"held past Cancel", Answer::heldPastCancel, true, nullptr},
        {"lost, paid", Answer::lost, true, nullptr},
        {"lost, not paid", Answer::lost, false, "couldNotCompletePayment"},
        // Nothing answers the status either: the outcome is not known, and
        // Try Again asks before it cancels.
        {"lost, status lost too", Answer::lostThenStatusLost, true, "paymentVerificationTimedOut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        backend.clearRequests();
        open();
        const QString order = *screen->orderId();
        if (c.answer == Answer::heldPastCancel)
            backend.hold("POST", QStringLiteral("/v1/payment"));
        else
            backend.scriptOnce("POST", QStringLiteral("/v1/payment"), FakeAnswer::answerLost());
        if (c.answer == Answer::lostThenStatusLost)
            backend.script("GET", QStringLiteral("/v1/order"), FakeAnswer::closeConnection());
        if (c.paid) {
            payByCard(FakeCardProcessor::kVisaNumber);
        } else {
            screen->selectMethod(QStringLiteral("alipay"));
            screen->primaryAction();
        }
        if (c.answer == Answer::heldPastCancel) {
            ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
            ASSERT_TRUE(screen->leaveEnabled());
            screen->leave();
            testing_support::spin(200ms);
            backend.release();
        }
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return screen->state() == PaymentState::success || screen->state() == PaymentState::error; }, 10s));
        if (c.firstError) {
            ASSERT_EQ(screen->state(), PaymentState::error);
            EXPECT_EQ(screen->errorText(),
                QString(c.firstError) == "couldNotCompletePayment" ? en->couldNotCompletePayment()
                                                                   : en->paymentVerificationTimedOut());
            EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 0);
            // Try Again asks about the order before anything is cancelled.
            backend.clearScripts();
            screen->primaryAction();
            ASSERT_TRUE(testing_support::waitUntil(
                [&] { return screen->state() == PaymentState::success || requests("POST", "/v1/order") == 2; }, 10s));
            settle();
        }
        const QStringList sent = [&] {
            QStringList lines;
            for (const auto& request : backend.requests())
                if (request.path.startsWith("/v1/order") || request.path == "/v1/payment")
                    lines << QString::fromLatin1(request.method) + " " + request.path.section('/', 0, 2);
            return lines;
        }();
        if (c.paid) {
            EXPECT_EQ(screen->state(), PaymentState::success);
            EXPECT_EQ(orderNamed(order)->status, "completed");
            EXPECT_FALSE(sent.contains("DELETE /v1/order")) << sent.join(", ").toStdString();
            clock->advance(1s);
            ASSERT_EQ(closes->count(), 1);
            EXPECT_EQ(closes->first().first().toMap().value("order_id").toString(), order);
        } else {
            // Asked, not paid, cancelled, and a new order made.
            EXPECT_EQ(orderNamed(order)->status, "cancelled");
            const qsizetype asked = sent.lastIndexOf("GET /v1/order");
            EXPECT_GE(asked, 0);
            EXPECT_LT(asked, sent.indexOf("DELETE /v1/order")) << sent.join(", ").toStdString();
        }
        EXPECT_FALSE(snacks.contains(en->couldNotCancelPendingOrder()));
        EXPECT_FALSE(snacks.contains(en->noNetworkConnection()));
        screen.reset();
        snacks.clear();
    }
}

// Continue pressed while the promo check is on its way: the payment goes
// with the code applied by then, and the check's late answer changes
// nothing (no code, no discount, no cash back promised or claimed).
TEST_F(PaymentLateAnswers, APromoAnswerAfterContinueIsDropped)
{
    struct Case {
        const char* label;
        const char* applied; // a code applied before, kept by the payment
    };
    for (const Case c : {Case {"no code before", nullptr}, Case {"a code before", "WELCOM10"}}) {
        SCOPED_TRACE(c.label);
        backend.clearRequests();
        quorval::TapThrottle::instance().resetForTesting();
        open();
        if (c.applied) {
            screen->editPromo(QString::fromLatin1(c.applied));
            screen->applyPromo();
            ASSERT_TRUE(testing_support::waitUntil([&] { return screen->hasAppliedPromo(); }, 10s));
            quorval::TapThrottle::instance().resetForTesting();
        }
        screen->editPromo(QStringLiteral("SPRING25"));
        backend.hold("POST", QStringLiteral("/v1/promo"));
        screen->applyPromo();
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
        screen->selectMethod(QStringLiteral("alipay"));
        screen->primaryAction();
        ASSERT_TRUE(waitForState(PaymentState::qrCode));
        EXPECT_FALSE(screen->isApplyingPromo());
        backend.release();
        testing_support::spin(300ms);
        settle();
        const auto sent = backend.requestsTo("POST", QStringLiteral("/v1/payment"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(QString::fromStdString(sent.first().json()->value("promo_code", "")), QString(c.applied));
        EXPECT_EQ(screen->appliedPromoCodeText(), QString(c.applied));
        EXPECT_EQ(screen->promoPercent(), c.applied ? 10 : 0);
        EXPECT_EQ(screen->qrCashbackText().isEmpty(), !c.applied);
        EXPECT_EQ(screen->paymentResult()["cashback_credited"], c.applied != nullptr);
        screen.reset();
    }
}

// A session that ended while the order creation, the promo check or the
// payment was on its way: its answer is nobody's, so the sheet tells no
// failure of it, neither on the error panel, nor under the code, nor in a
// snack bar.
TEST_F(PaymentLateAnswers, AnAnswerOfAnEndedSessionIsToldToNobody)
{
    enum class Step { order, promo, payment };
    struct Case {
        const char* label;
        Step step;
        const char* method;
        const char* path;
    };
    const Case cases[] = {
        {"the order creation", Step::order, "POST", "/v1/order"},
        {"the promo check", Step::promo, "POST", "/v1/promo"},
        {"the payment", Step::payment, "POST", "/v1/payment"},
    };
    catalogue.promoCodes["TWENTY20"] = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        snacks.clear();
        backend.hold(c.method, QString::fromLatin1(c.path));
        std::optional<QCoro::Task<>> running;
        if (c.step == Step::order) {
            screen = std::make_unique<PaymentScreen>(dependencies());
            PaymentScreen::Inputs inputs;
            inputs.product = Json {{"id", "p-monthly"}, {"quantity", 1}};
            inputs.amount = 999;
            screen->setInputs(std::move(inputs));
            screen->start();
        } else {
            backend.clearScripts();
            open();
            if (c.step == Step::promo) {
                screen->editPromo(QStringLiteral("TWENTY20"));
                running.emplace(screen->applyPromoCode());
            } else {
                screen->selectMethod(QStringLiteral("alipay"));
                screen->primaryAction();
            }
        }
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
        quorval::ApiClient::instance().endSession();
        backend.release();
        testing_support::spin(300ms);
        settle();
        EXPECT_NE(screen->state(), PaymentState::error) << screen->errorText().toStdString();
        EXPECT_EQ(screen->promoErrorText(), QString());
        EXPECT_TRUE(snacks.isEmpty()) << snacks.join(QLatin1Char('|')).toStdString();
        screen.reset();
        signInAccount(FakeCatalogue::kDemoEmail);
    }
}

} // namespace
