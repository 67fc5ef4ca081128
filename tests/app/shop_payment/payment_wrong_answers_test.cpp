// The order and payment answers of the payment sheet in every wrong shape
// through the fake backend: the sheet never takes an answer it cannot
// read for an order or a payment, ends in its error state with Try Again,
// and Try Again, once the backend answers well, makes a new order. And the
// order's status question reads only the order it asks about.

#include "payment_test_support.h"

#include "fakes/fake_wrong_shapes.h"

namespace {

using namespace payment_testing;
using fakes::WrongShape;

struct Case {
    const char* answer; // "order" or "payment"
    WrongShape shape;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const char* answer : {"order", "payment"})
        for (WrongShape shape : fakes::allWrongShapes())
            cases.push_back({answer, shape});
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(info.param.answer) + "_" + std::string(fakes::wrongShapeName(info.param.shape));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class PaymentWrongAnswers : public PaymentFixture, public testing::WithParamInterface<Case> { };

TEST_P(PaymentWrongAnswers, EndInTheErrorStateAndTryAgainMakesANewOrder)
{
    const bool order = std::string(GetParam().answer) == "order";
    const QString path = order ? QStringLiteral("/v1/order") : QStringLiteral("/v1/payment");
    if (order)
        backend.reshape("POST", path, fakes::reshapeTo(GetParam().shape));
    open();
    if (!order) {
        ASSERT_EQ(screen->state(), PaymentState::selectMethod);
        backend.reshape("POST", path, fakes::reshapeTo(GetParam().shape));
        screen->selectMethod(QStringLiteral("alipay"));
        screen->primaryAction();
    }
    // Neither answer holds a list the sheet reads but the order's methods:
    // with maps for lists the order is one without methods, the payment the
    // one it was, and the sheet goes on as the backend said.
    if (GetParam().shape == WrongShape::mapForList) {
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return !screen->isOrderCreationRunning() && screen->state() != PaymentState::processing; }, 10s));
        EXPECT_TRUE(screen->orderId() && !screen->orderId()->isEmpty());
        EXPECT_NE(screen->state(), PaymentState::success);
        return;
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->state() == PaymentState::error; }, 10s))
        << "state " << int(screen->state());
    settle();
    EXPECT_EQ(screen->state(), PaymentState::error);
    EXPECT_FALSE(screen->errorText().isEmpty());
    EXPECT_EQ(closes->count(), 0);
    // Nothing was paid for an answer the sheet could not read.
    for (const fakes::CataloguePayment& payment : catalogue.payments)
        EXPECT_NE(payment.status, "paid");
    EXPECT_TRUE(screen->primaryEnabled());

    backend.clearReshapes();
    const int ordersBefore = requests("POST", "/v1/order");
    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->state() == PaymentState::selectMethod; }, 10s))
        << "state " << int(screen->state()) << ", " << screen->errorText().toStdString();
    EXPECT_EQ(requests("POST", "/v1/order"), ordersBefore + 1);
    ASSERT_TRUE(screen->orderId());
    EXPECT_FALSE(screen->orderId()->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryShape, PaymentWrongAnswers, testing::ValuesIn(allCases()), caseName);

// An order of the list that the record cannot read (an amount of 2.5)
// beside the one the sheet asks about: a refused payment's Try Again still
// learns that its order is unpaid, cancels it and makes a new one.
class PaymentOrderStatus : public PaymentFixture { };

TEST_F(PaymentOrderStatus, AnUnreadableOrderBesideOursLetsTryAgainMakeANewOrder)
{
    backend.reshape("GET", QStringLiteral("/v1/order"), [](FakeAnswer good) {
        Json envelope = Json::parse(good.body.toStdString());
        envelope["data"]["orders"].push_back(
            Json {{"id", "o-unreadable"}, {"product_id", "p-monthly"}, {"amount", 2.5}});
        good.body = QByteArray::fromStdString(envelope.dump());
        return good;
    });
    open();
    const QString first = *screen->orderId();
    backend.scriptOnce(
        "POST", QStringLiteral("/v1/payment"), FakeAnswer::envelope(400, "Payment declined by the bank"));
    screen->selectMethod(QStringLiteral("alipay"));
    screen->primaryAction();
    ASSERT_TRUE(waitForState(PaymentState::error));

    screen->primaryAction();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return screen->state() == PaymentState::selectMethod && screen->orderId() != first; }, 10s))
        << screen->errorText().toStdString();
    EXPECT_EQ(requests("GET", "/v1/order"), 1);
    EXPECT_EQ(orderNamed(first)->status, "cancelled");
    EXPECT_EQ(requests("POST", "/v1/order"), 2);
}

} // namespace
