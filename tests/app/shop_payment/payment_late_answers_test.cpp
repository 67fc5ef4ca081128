// Answers that come after the user moved on in the payment sheet: a card
// token after Cancel, a retry's cancellation answered after Cancel, a promo
// check answered after a retry's reset. Each is held at the fake and let go
// once the user has moved on; none may lead to a request or a change.

#include "payment_test_support.h"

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

} // namespace
