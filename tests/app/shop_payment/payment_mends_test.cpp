// Where the sheet keeps a payment that the plain rules would lose: a check
// answering "completed", a late answer from before a leave, an order paid
// by code since the last check, and the money rules (payment_rules_test);
// and a card request's time-out that freed its client under its own call.

#include "payment_test_support.h"
#include "support/freed_memory.h"

namespace {

using namespace payment_testing;

using testing_support::FreedMemoryScribbled;

class PaymentMends : public PaymentFixture {
protected:
    void payByCode()
    {
        open();
        screen->selectMethod(QStringLiteral("wechat_pay"));
        screen->primaryAction();
        ASSERT_TRUE(waitForState(PaymentState::qrCode));
    }
};

TEST_F(PaymentMends, ACheckAnsweringCompletedEndsInSuccess)
{
    payByCode();
    backend.scriptOnce("PUT", QStringLiteral("/v1/confirm/payment/{id}"),
        FakeAnswer::success(Json {{"id", *screen->paymentId()}, {"status", "completed"}}));
    nextCheck();
    ASSERT_TRUE(waitForState(PaymentState::success));
    EXPECT_EQ(requests("PUT", "/v1/confirm/order/{id}"), 1);
}

TEST_F(PaymentMends, AStatusAnswerFromBeforeALeaveChangesNothing)
{
    payByCode();
    // The check in flight answers "succeeded" late; meanwhile the user
    // leaves, and the leave's own check still sees the payment pending.
    backend.scriptOnce("PUT", QStringLiteral("/v1/confirm/payment/{id}"),
        FakeAnswer::success(Json {{"id", *screen->paymentId()}, {"status", "succeeded"}}).after(1500ms));
    clock->advance(PaymentScreen::pollInterval);
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("PUT", "/v1/confirm/payment/{id}") == 1; }, 5s));
    const QString order = *screen->orderId();
    screen->leave();
    ASSERT_TRUE(testing_support::waitUntil([&] { return closes->count() == 1; }, 10s));
    EXPECT_FALSE(closes->first().first().isValid());
    EXPECT_EQ(orderNamed(order)->status, "cancelled");
    // The late answer arrives and is dropped.
    settle();
    testing_support::spin(1600ms);
    EXPECT_NE(screen->state(), PaymentState::success);
    EXPECT_EQ(requests("PUT", "/v1/confirm/order/{id}"), 0);
    EXPECT_EQ(closes->count(), 1);
}

TEST_F(PaymentMends, AnOrderPaidByCodeSinceTheLastCheckCompletesInsteadOfBeingCancelled)
{
    struct Case {
        const char* label;
        bool retry;
    };
    for (const Case c : {Case {"leave", false}, Case {"retry", true}}) {
        SCOPED_TRACE(c.label);
        backend.clearRequests();
        payByCode();
        if (c.retry) {
            // An error state with the payment still held: a failed check.
            backend.scriptOnce("PUT", QStringLiteral("/v1/confirm/payment/{id}"),
                FakeAnswer::success(Json {{"id", *screen->paymentId()}, {"status", "failed"}}));
            nextCheck();
            ASSERT_TRUE(waitForState(PaymentState::error));
        }
        ASSERT_TRUE(catalogue.payPayment(*screen->paymentId()));
        const QString order = *screen->orderId();
        if (c.retry)
            screen->primaryAction();
        else
            screen->leave();
        ASSERT_TRUE(waitForState(PaymentState::success));
        EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 0);
        EXPECT_EQ(orderNamed(order)->status, "completed");
        clock->advance(1s);
        ASSERT_EQ(closes->count(), 1);
        EXPECT_EQ(closes->first().first().toMap().value("order_id").toString(), order);
    }
}

TEST_F(PaymentMends, APaymentAnswerAfterAFirstFailedLeaveChangesNothing)
{
    open();
    backend.scriptOnce("POST", QStringLiteral("/v1/payment"),
        FakeAnswer::success(Json {{"id", 77}, {"status", "pending"}, {"redirect_url", "https://pay.quorval.test/77"}})
            .after(1500ms));
    backend.scriptOnce("DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::envelope(500, "nope"));
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("POST", "/v1/payment") == 1; }, 5s));
    screen->leave();
    ASSERT_TRUE(waitForState(PaymentState::error));
    testing_support::spin(1600ms);
    settle();
    EXPECT_EQ(screen->state(), PaymentState::error);
    EXPECT_FALSE(screen->isPolling());
}

// The time limit aborts the request, and the abort's finished signal
// resumes the payment at once, inside abort(): the request's own client
// must outlive that call.
TEST_F(PaymentMends, ATokenRequestThatTimesOutEndsWithoutFreeingItsClientUnderItself)
{
    FreedMemoryScribbled scribbled;
    open();
    payByCard(FakeCardProcessor::kHangingNumber);
    ASSERT_TRUE(testing_support::waitUntil([&] { return processor.requests == 1; }, 10s));
    clock->advance(30s);
    ASSERT_TRUE(waitForState(PaymentState::error));
    EXPECT_EQ(screen->errorText(), en->failedToProcessCard() + QStringLiteral(": ") + en->requestTimedOut());
    settle();
}

} // namespace
