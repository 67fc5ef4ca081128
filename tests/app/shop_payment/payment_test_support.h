/*
 * Builds a payment sheet whose calls go to two local servers, the account one from the base
 * fixture and a card processor started here. A test calls open(), which wires the dependencies,
 * starts the screen and waits for its order, and then drives it through the card helpers, or
 * through nextCheck() once it is polling. What the sheet does comes back through the recorded
 * snack texts, the signal spies and the catalogue's payments and orders. A separate log capture
 * collects Qt's messages for tests that check what gets logged.
 */
#pragma once

// The payment sheet's state over the real provider, the fake catalogue and
// the fake card processor on a second loopback port with the same CA; its
// timers run on a hand-moved clock, the snack bars and closes are recorded.

#include "app/api/account_test_support.h"
#include "app/core/manual_clock.h"
#include "core/app_locale.h"
#include "core/services/tap_throttle.h"
#include "fakes/fake_card_processor.h"
#include "shop/payment/payment_screen.h"

#include <QSignalSpy>

namespace payment_testing {

using fakes::FakeAnswer;
using fakes::FakeCardProcessor;
using fakes::FakeCatalogue;
using provider_testing::Json;
using quorval::PaymentScreen;
using quorval::PaymentState;
using namespace std::chrono_literals;

class PaymentFixture : public provider_testing::AccountFixture {
protected:
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    fakes::FakeBackend processorServer;
    FakeCardProcessor processor;
    QStringList snacks;
    // Read through a lambda on each call, so a test can change it while the screen is open.
    bool topRoute = true;
    std::unique_ptr<quorval::AppLocalizations> en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    std::unique_ptr<PaymentScreen> screen;
    std::unique_ptr<QSignalSpy> closes;
    std::unique_ptr<QSignalSpy> unavailable;

    void SetUp() override
    {
        AccountFixture::SetUp();
        // The buttons' throttle is the process's: each test starts with none.
        quorval::TapThrottle::instance().resetForTesting();
        const auto tls = fakes::TlsIdentity::fromPemFiles(
            api_testing::certFile("server.pem"), api_testing::certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        // The processor and the catalogue must agree on this key.
        processor.expectedKey = FakeCatalogue::kPublishableKey;
        // Links the two fakes: a token the processor hands out is entered in the catalogue's set,
        // so the account side knows it when a payment names it.
        processor.onTokenIssued = [this](const std::string& token) { catalogue.cardTokens.insert(token); };
        processor.install(processorServer);
        // Port 0 lets the system pick a free port, so the origin is read only after this, in
        // dependencies().
        ASSERT_NE(processorServer.listen(0, tls), 0);
        signInAccount(FakeCatalogue::kDemoEmail);
    }
    void TearDown() override
    {
        // The screen goes first because its dependencies hold lambdas that reach into this fixture
        // and its api.
        screen.reset();
        processorServer.clearScripts();
        processorServer.dropConnections();
        AccountFixture::TearDown();
    }

    quorval::PaymentDependencies dependencies()
    {
        quorval::PaymentDependencies deps;
        deps.clock = clock;
        deps.findApi = [this] { return api.get(); };
        deps.showError = [this](QQuickItem*, const QString& text) { snacks << text; };
        deps.isTopRoute = [this] { return topRoute; };
        deps.processorOrigin = QUrl(processorServer.origin());
        // A fixed day keeps card expiry checks steady: the default "1131", November 2031, stays in
        // the future whenever the tests run.
        deps.today = [] { return QDate(2027, 1, 15); };
        return deps;
    }

    // Opens the sheet for the plan and waits for its order.
    void open(
        const char* productId = "p-monthly", int quantity = 1, std::int64_t amount = 999, std::int64_t balance = 0)
    {
        screen = std::make_unique<PaymentScreen>(dependencies());
        // Both spies attach before start(), so signals sent while the order is being created are
        // recorded too.
        closes = std::make_unique<QSignalSpy>(screen.get(), &PaymentScreen::closeRequested);
        unavailable = std::make_unique<QSignalSpy>(screen.get(), &PaymentScreen::methodUnavailable);
        PaymentScreen::Inputs inputs;
        // A null productId leaves the product input unset.
        if (productId)
            inputs.product = Json {{"id", productId}, {"quantity", quantity}};
        inputs.amount = amount;
        inputs.availableBalance = balance;
        inputs.quantity = quantity;
        screen->setInputs(std::move(inputs));
        screen->start();
        settleOrder();
    }
    // Any state but processing ends the wait, an error included, so a test that needs a certain
    // outcome must check the state itself.
    void settleOrder()
    {
        ASSERT_TRUE(testing_support::waitUntil(
            [this] { return !screen->isOrderCreationRunning() && screen->state() != PaymentState::processing; }, 10s));
    }
    // Waits for the state to leave processing (or to be `state`).
    bool waitForState(PaymentState state)
    {
        // Gives false if exactly this state isn't reached within 10 s; the caller has to assert on
        // it.
        return testing_support::waitUntil([&] { return screen->state() == state; }, 10s);
    }
    void typeCard(const char* number, const char* expiry = "1131", const char* cvc = "737")
    {
        screen->editCardNumber(QString::fromLatin1(number));
        screen->editExpiry(QString::fromLatin1(expiry));
        screen->editCvc(QString::fromLatin1(cvc));
    }
    // The first primary action opens the card form and the second submits it. It returns without
    // waiting for the outcome, so follow it with waitForState(). A failed assertion ends only this
    // helper, not the calling test.
    void payByCard(const char* number, const char* expiry = "1131", const char* cvc = "737")
    {
        screen->selectMethod(QStringLiteral("card"));
        screen->primaryAction();
        ASSERT_EQ(screen->state(), PaymentState::cardInput);
        typeCard(number, expiry, cvc);
        ASSERT_TRUE(screen->primaryEnabled());
        screen->primaryAction();
    }
    // The sheet's periodic checks: 15 s of ticks, then the request's end.
    void nextCheck()
    {
        // Counted before the clock moves, so that a request sent during the advance itself also
        // counts as new.
        const int before = requests("PUT", "/v1/confirm/payment/{id}");
        clock->advance(PaymentScreen::pollInterval);
        // The result is not checked: with no new request this waits out the 5 s and goes on, so a
        // test that expects one must compare counts.
        testing_support::waitUntil([&] { return requests("PUT", "/v1/confirm/payment/{id}") > before; }, 5s);
        settle();
    }
    fakes::CataloguePayment* lastPayment() { return catalogue.payments.empty() ? nullptr : &catalogue.payments.back(); }
    fakes::CatalogueOrder* orderNamed(const QString& id)
    {
        // Iterates by reference, so the returned pointer is to the catalogue's own order and
        // changes through it are seen by the fake; an unknown id gives null.
        for (auto& order : catalogue.orders)
            if (order.id == id.toStdString())
                return &order;
        return nullptr;
    }
};

// Every message logged while it lives.
class LogCapture {
public:
    LogCapture()
    {
        captured() = {};
        // A message handler is a plain function pointer, so the lambda can't capture this and
        // writes to the static list instead. Messages are not passed on to the previous handler.
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { captured().append(message); });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // The list outlives the object and can still be read after it is gone, until the next capture
    // empties it.
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace payment_testing
