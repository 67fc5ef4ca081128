// The order and the payment would be made twice by a repeat: held at the
// fake past the guard's limit, the sheet says the outcome is not known yet,
// stays busy, sends nothing for a press, and takes the late answer when it
// comes.

#include "payment_test_support.h"

namespace {

using namespace payment_testing;

enum class HeldRequest { order, payment };
enum class LateAnswer { success, failure, none };
struct UnknownOutcomeCase {
    const char* label;
    HeldRequest held;
    LateAnswer late;
    // The order's status cannot be learnt either after a payment's end
    // without an answer.
    bool statusLost = false;
};

class PaymentOutcomeUnknown : public PaymentFixture {
protected:
    void SetUp() override
    {
        PaymentFixture::SetUp();
        // The request's own attempt (7.5 s) outlasts the guard's 3 s.
        timing->scale[quorval::ApiWait::attemptLimit] = 0.25;
    }
    QString unknown() const { return en->requestOutcomeUnknown(); }

    void openHeld()
    {
        screen = std::make_unique<PaymentScreen>(dependencies());
        closes = std::make_unique<QSignalSpy>(screen.get(), &PaymentScreen::closeRequested);
        PaymentScreen::Inputs inputs;
        inputs.product = Json {{"id", "p-monthly"}, {"quantity", 1}};
        inputs.amount = 999;
        screen->setInputs(std::move(inputs));
        screen->start();
    }

    void run(const UnknownOutcomeCase& c)
    {
        const char* method = "POST";
        const QString path = c.held == HeldRequest::order ? QStringLiteral("/v1/order") : QStringLiteral("/v1/payment");
        const char* counted = c.held == HeldRequest::order ? "/v1/order" : "/v1/payment";
        if (c.late == LateAnswer::failure)
            backend.scriptOnce(method, path, FakeAnswer::envelope(500, "boom"));
        if (c.late == LateAnswer::none)
            backend.scriptOnce(method, path, FakeAnswer::hang());
        if (c.statusLost)
            backend.script("GET", QStringLiteral("/v1/order"), FakeAnswer::closeConnection());
        else
            backend.hold(method, path);
        if (c.held == HeldRequest::order) {
            openHeld();
        } else {
            open();
            payByCard(FakeCardProcessor::kVisaNumber);
        }
        ASSERT_TRUE(testing_support::waitUntil([&] { return requests(method, counted) == 1; }, 10s));
        // A press on its way sends nothing.
        screen->primaryAction();
        EXPECT_EQ(screen->state(), PaymentState::processing);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !snacks.isEmpty(); }, 10s));
        EXPECT_EQ(snacks, QStringList {unknown()});
        EXPECT_EQ(screen->state(), PaymentState::processing);
        EXPECT_FALSE(screen->errorMessage().has_value());
        // Past the limit a press is told why nothing goes.
        ASSERT_TRUE(screen->primaryEnabled());
        screen->primaryAction();
        EXPECT_EQ(snacks, (QStringList {unknown(), unknown()}));
        EXPECT_EQ(screen->state(), PaymentState::processing);
        snacks.clear();
        backend.release();
        ASSERT_TRUE(testing_support::waitUntil([&] { return screen->state() != PaymentState::processing; }, 30s));
        settle();
        EXPECT_EQ(requests(method, counted), 1);
        EXPECT_TRUE(snacks.isEmpty()) << snacks.join(" | ").toStdString();
        switch (c.late) {
        case LateAnswer::success:
            if (c.held == HeldRequest::order) {
                EXPECT_EQ(screen->state(), PaymentState::selectMethod);
                EXPECT_TRUE(screen->orderId().has_value());
            } else {
                EXPECT_EQ(screen->state(), PaymentState::success);
                clock->advance(PaymentScreen::closeDelay);
                EXPECT_EQ(closes->count(), 1);
            }
            break;
        case LateAnswer::failure:
            EXPECT_EQ(screen->state(), PaymentState::error);
            EXPECT_EQ(screen->errorText(), en->couldNotCompletePayment());
            break;
        case LateAnswer::none:
            // Still not known, the panel says so rather than a time-out;
            // a payment's order that says it is unpaid settles it.
            EXPECT_EQ(screen->state(), PaymentState::error);
            EXPECT_EQ(screen->errorText(),
                c.held == HeldRequest::payment && !c.statusLost ? en->couldNotCompletePayment() : unknown());
            EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 0);
            break;
        }
    }
};

TEST_F(PaymentOutcomeUnknown, AHeldOrderOrPaymentIsNotKnownUntilItsLateAnswer)
{
    const UnknownOutcomeCase cases[] = {
        {"order, late success", HeldRequest::order, LateAnswer::success},
        {"order, late failure", HeldRequest::order, LateAnswer::failure},
        {"order, never answered", HeldRequest::order, LateAnswer::none},
        {"payment, late success", HeldRequest::payment, LateAnswer::success},
        {"payment, late failure", HeldRequest::payment, LateAnswer::failure},
        {"payment, never answered, order unpaid", HeldRequest::payment, LateAnswer::none},
        {"payment, never answered, order not known", HeldRequest::payment, LateAnswer::none, true},
    };
    for (const UnknownOutcomeCase& c : cases) {
        SCOPED_TRACE(c.label);
        backend.clearRequests();
        snacks.clear();
        run(c);
        backend.release();
        settle();
        backend.clearScripts();
        screen.reset();
    }
}

} // namespace
