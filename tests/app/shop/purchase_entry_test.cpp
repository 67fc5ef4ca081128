// The purchase entry against the fake backend: the throttle, the signed-out
// and guest paths, the payment sheet closing with none or with a result,
// the reloads after a payment, and the reload policy's throttle.

#include "provider_test_support.h"

#include "app/core/manual_clock.h"
#include "core/services/tap_throttle.h"
#include "core/share_bonus_refresh.h"
#include "shop/shop_screen.h"

#include <QFuture>

namespace {

using namespace provider_testing;
using namespace quorval;
using namespace std::chrono_literals;

// A payment sheet that closes with what the test scripts, and counts.
class ScriptedPayments : public PaymentLauncher {
public:
    // No value stands for a sheet that closes without a result, which the shop has to tell apart
    // from a result that reports no success.
    std::optional<PaymentResult> result;
    std::vector<PaymentRequest> requests;
    bool throwInstead = false;

    QCoro::Task<std::optional<PaymentResult>> openPaymentScreen(QPointer<QQuickItem>, PaymentRequest request) override
    {
        // The request is recorded before the scripted failure, so a sheet that breaks still counts
        // as opened. The exception is kept in the task and reaches the shop when it awaits the
        // sheet.
        requests.push_back(request);
        if (throwInstead)
            throw std::runtime_error("sheet broke");
        co_return result;
    }
};

struct Shown {
    ShopMessageKind kind;
    QString text;
};

class PurchaseEntry : public BackendProviderFixture {
protected:
    // Shared with the screen, so advancing it here moves the time that the reload policy sees
    // without real waiting.
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    std::shared_ptr<ScriptedPayments> payments = std::make_shared<ScriptedPayments>();
    std::vector<Shown> shown;
    // Plain navigation lands in pushed, and trips the shop waits for land in awaited. Keeping them
    // apart lets a test tell the wallet opening after a payment from the registration detour
    // before one.
    std::vector<QString> pushed;
    std::vector<QString> awaited;
    std::unique_ptr<ApiProvider> api;
    // What the guest's trip to the registration does before it returns.
    std::function<void()> onRegistration;
    std::optional<bool> guestAnswer = true;
    int guestAsked = 0;

    // The base class goes first because the timing settings changed here come from it. The tap
    // throttle and the share flag are process-wide, so a purchase or a share in an earlier test
    // would otherwise change the outcome of the next.
    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        timing->scale[ApiWait::guardLimit] = 0.1;
        TapThrottle::instance().resetForTesting();
        setPendingShareBonusRefresh(false);
    }

    // The provider was built on the service of the base fixture, so it is released before the base
    // is torn down.
    void TearDown() override
    {
        api.reset();
        TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    // The callbacks capture the fixture, so a screen must not outlive it; the tests keep theirs in
    // a local variable. The provider is looked up at each call instead of being captured, which
    // lets a test replace it between screens.
    std::unique_ptr<ShopScreen> shop()
    {
        ShopScreenDependencies deps;
        deps.clock = clock;
        deps.findApi = [this] { return api.get(); };
        deps.showMessage = [this](QQuickItem*, ShopMessageKind kind, const QString& text) {
            shown.push_back({kind, text});
        };
        deps.navigation.go = [](const QString&) {};
        deps.navigation.push = [this](const QString& location) { pushed.push_back(location); };
        deps.navigation.pushForResult = [this](const QString& location) {
            awaited.push_back(location);
            if (onRegistration)
                onRegistration();
            // The trip is already over when the shop awaits it, and it returns an empty value.
            // Whether the guest registered can therefore only be learned from the account state,
            // which onRegistration changes.
            return QtFuture::makeReadyFuture(QVariant());
        };
        deps.payments = payments;
        deps.askGuestPurchase = [this](QPointer<QQuickItem>) -> QCoro::Task<bool> {
            ++guestAsked;
            co_return guestAnswer.value_or(false);
        };
        return std::make_unique<ShopScreen>(deps);
    }

    // The sign-in comes before the provider is built, so the provider starts with the account in
    // place.
    void signInDemo()
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
    }

    static Json plan()
    {
        // price and display_price differ on purpose: the amount in a payment request then shows
        // which of the two was charged.
        return Json {{"id", "plan-test"}, {"name", "Monthly"}, {"price", 1000}, {"display_price", 1999}};
    }

    int requests(const char* method, const char* path) const
    {
        return backend.requestCount(method, QString::fromLatin1(path));
    }
};

TEST_F(PurchaseEntry, SignedOutGetsTheSignInTextAndNoSheet)
{
    // A provider exists but nobody has signed in, so what stops the purchase is the missing
    // account and not a missing provider. The shop answers with an information text, not an error.
    api = std::make_unique<ApiProvider>(service());
    auto screen = shop();
    EXPECT_FALSE(await(screen->purchaseMembership(plan(), 1)));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ShopMessageKind::info);
    EXPECT_EQ(shown[0].text, "Please login first to purchase packages");
    EXPECT_TRUE(payments->requests.empty());
}

TEST_F(PurchaseEntry, TapsWithinOneSecondStartOnePurchase)
{
    signInDemo();
    auto screen = shop();
    EXPECT_FALSE(await(screen->purchaseMembership(plan(), 1)));
    EXPECT_FALSE(await(screen->purchaseMembership(plan(), 1)));
    // Both calls return false, because the scripted sheet closes without a result. Only the number
    // of opened sheets shows that the second tap was dropped.
    EXPECT_EQ(payments->requests.size(), 1u);
}

TEST_F(PurchaseEntry, GuestPaths)
{
    struct Case {
        const char* what;
        bool answer;
        bool registers;
        bool reachesPayment;
    };
    const Case cases[] = {
        {"declines", false, false, false},
        {"abandons the registration", true, false, false},
        {"registers", true, true, true},
    };
    for (const Case& c : cases) {
        // The passes follow each other within the one-second window, so without the reset the
        // second guest's tap would be swallowed and look like a refusal.
        TapThrottle::instance().resetForTesting();
        payments->requests.clear();
        awaited.clear();
        // The registering case turns this account into an active one, so each pass signs the guest
        // in again and builds a fresh provider.
        signInAs(Json {{"id", 42}, {"status", "guest"}});
        api = std::make_unique<ApiProvider>(service());
        guestAnswer = c.answer;
        // The flag is copied into the callback because the callback stays in the fixture after
        // this pass of the loop has ended.
        onRegistration = [this, registers = c.registers] {
            if (registers)
                signInAs(Json {{"id", 42}, {"status", "active"}, {"email", "guest@quorval.test"}});
        };
        auto screen = shop();
        await(screen->purchaseMembership(plan(), 3));
        EXPECT_EQ(awaited.size(), c.answer ? 1u : 0u) << c.what;
        if (c.answer) {
            EXPECT_EQ(awaited[0], "/register?from=purchase") << c.what;
        }
        ASSERT_EQ(payments->requests.size(), c.reachesPayment ? 1u : 0u) << c.what;
        if (c.reachesPayment) {
            EXPECT_EQ(payments->requests[0].quantity, 3) << c.what;
            // The amount is the display price times the quantity, 3 * 1999 = 5997 cents; charging
            // by price would give 3000.
            EXPECT_DOUBLE_EQ(payments->requests[0].amount, 3 * 1999) << c.what;
        }
        // Neither declining nor abandoning the registration is reported as an error, so the shop
        // stays silent in those cases too.
        EXPECT_TRUE(shown.empty()) << c.what;
    }
}

TEST_F(PurchaseEntry, PaymentOutcomes)
{
    struct Case {
        const char* what;
        std::optional<PaymentResult> result;
        bool throws;
        bool success;
        std::vector<QString> pushes;
        const char* message; // null: none
    };
    // A closed sheet and a result without success both end silently; only an exception produces
    // the failure text, and it must not escape from purchaseMembership. Credited cash-back adds a
    // visit to the wallet on top of the success message.
    const Case cases[] = {
        {"closes with none", std::nullopt, false, false, {}, nullptr},
        {"not a success", PaymentResult {{"success", false}}, false, false, {}, nullptr},
        {"success", PaymentResult {{"success", true}, {"cashback_credited", false}}, false, true, {},
            "Purchase successful"},
        {"success with cash-back", PaymentResult {{"success", true}, {"cashback_credited", true}}, false, true,
            {QStringLiteral("/wallet")}, "Purchase successful"},
        {"the sheet throws", std::nullopt, true, false, {}, "Purchase failed"},
    };
    signInDemo();
    for (const Case& c : cases) {
        TapThrottle::instance().resetForTesting();
        shown.clear();
        pushed.clear();
        payments->result = c.result;
        payments->throwInstead = c.throws;
        // The counts are taken before the purchase because the backend keeps counting across the
        // cases. Comparing "has grown" with the expected success checks both directions: a reload
        // after a payment and none after a failure.
        const int memberBefore = requests("GET", "/v1/member");
        const int ordersBefore = requests("GET", "/v1/order");
        auto screen = shop();
        EXPECT_EQ(await(screen->purchaseMembership(plan(), 2)), c.success) << c.what;
        EXPECT_EQ(pushed, c.pushes) << c.what;
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0].text, c.message) << c.what;
        } else {
            EXPECT_TRUE(shown.empty()) << c.what;
        }
        // After a payment: membership, orders and wallet are reloaded.
        EXPECT_EQ(requests("GET", "/v1/order") > ordersBefore, c.success) << c.what;
        EXPECT_EQ(requests("GET", "/v1/member") > memberBefore, c.success) << c.what;
    }
    payments->throwInstead = false;
}

TEST_F(PurchaseEntry, ReloadPolicyThrottlesUnforcedReloads)
{
    // Without bonuses the lists are never full: only the throttle, a
    // forced reload and a new identity decide.
    catalogue.bonusOffers.clear();
    signInDemo();
    auto screen = shop();
    // The first reload sets the time and the identity that the steps are measured against. Both
    // are optional, hence the assertions before they are dereferenced.
    awaitVoid(screen->refreshIfNeeded(false));
    ASSERT_TRUE(screen->lastReloadAt().has_value());
    ASSERT_TRUE(screen->lastIdentity().has_value());
    ASSERT_TRUE(api->bonuses().empty());
    const QString demo = *screen->lastIdentity();

    struct Step {
        const char* what;
        std::chrono::milliseconds after;
        bool force;
        const char* signIn; // another account signs in first
        bool reloads;
        bool asksMembership;
    };
    // Delays add up from step to step: 10 s + 19.999 s stays just under the limit. The forced
    // reload starts a new window, so 29.999 s later nothing happens and 1 ms more, at exactly 30
    // s, reloads. Membership is asked for on a forced reload or a new account, not when only the
    // time has run out. The last step shows that the new identity was remembered.
    const Step steps[] = {
        {"unforced, 10 s later", 10s, false, nullptr, false, false},
        {"unforced, 29.999 s after the last", 19'999ms, false, nullptr, false, false},
        {"forced within the 30 s", 1ms, true, nullptr, true, true},
        {"unforced, 29.999 s after the forced one", 29'999ms, false, nullptr, false, false},
        {"unforced, 30 s after the forced one", 1ms, false, nullptr, true, false},
        {"unforced 1 ms later, another account", 1ms, false, fakes::FakeCatalogue::kAdminEmail, true, true},
        {"unforced 1 ms later, the same account again", 1ms, false, nullptr, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.signIn)
            signInAccount(step.signIn);
        clock->advance(step.after);
        const auto before = *screen->lastReloadAt();
        const int membershipBefore = requests("GET", "/v1/member");
        awaitVoid(screen->refreshIfNeeded(step.force));
        // A reload is recognised by its changed timestamp. Every step must therefore move the
        // clock by at least 1 ms, or a reload in the same instant would go unnoticed.
        EXPECT_EQ(*screen->lastReloadAt() != before, step.reloads);
        EXPECT_EQ(requests("GET", "/v1/member") > membershipBefore, step.asksMembership);
    }
    EXPECT_NE(*screen->lastIdentity(), demo);
}

TEST_F(PurchaseEntry, ComingBackToTheShopReloadsLeavingOrMovingWithinItDoesNot)
{
    catalogue.bonusOffers.clear();
    signInDemo();
    auto screen = shop();
    screen->onFirstFrame();
    ASSERT_TRUE(screen->lastReloadAt().has_value());
    struct Step {
        const char* location;
        bool reloads;
    };
    // What counts is crossing from outside into the shop. Going from /shop to /shop/orders stays
    // inside, while arriving at /shop/orders from /dashboard is a return even though it is a
    // sub-page.
    const Step steps[] = {
        {"/shop", false}, // where the shop starts
        {"/profile", false},
        {"/shop", true},
        {"/shop/orders", false},
        {"/dashboard", false},
        {"/shop/orders", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.location);
        // 31 s put each step beyond the 30 s throttle, so the route alone decides whether a reload
        // starts.
        clock->advance(31s);
        const auto before = *screen->lastReloadAt();
        screen->onRouteChanged(QString::fromLatin1(step.location));
        EXPECT_EQ(*screen->lastReloadAt() != before, step.reloads);
        // The timestamp changes as soon as the reload starts, but its requests still need the
        // event loop. The short spin lets them proceed before the next step.
        testing_support::spin(20ms);
    }
    // Outstanding requests are finished while the screen and the provider still exist.
    drainRequests();
}

TEST_F(PurchaseEntry, ResumeAfterAShareReloadsBonusesOnce)
{
    signInDemo();
    auto screen = shop();
    screen->onAppResumed();
    setPendingShareBonusRefresh(true);
    // Before the first frame a resume does nothing, the flag stays.
    screen->onAppResumed();
    EXPECT_TRUE(pendingShareBonusRefresh());
    // The first frame opens the way for resumes. The next one consumes the flag, so a further
    // resume finds nothing pending. The flag is what this test watches, not the requests
    // themselves.
    screen->onFirstFrame();
    screen->onAppResumed();
    EXPECT_FALSE(pendingShareBonusRefresh());
    drainRequests();
}

// A plan whose id is missing, null or empty names nothing to order: no
// sheet opens and nothing is sent.
TEST_F(PurchaseEntry, APlanWithoutAnIdCannotBeBought)
{
    signInDemo();
    auto screen = shop();
    // Three different shapes of a missing id: no key at all, a null value and an empty text. Code
    // that only checks whether the key exists would let the last two through.
    Json absent = plan();
    absent.erase("id");
    Json null = plan();
    null["id"] = nullptr;
    Json empty = plan();
    empty["id"] = "";
    for (const Json& withoutId : {absent, null, empty})
        EXPECT_FALSE(await(screen->purchaseMembership(withoutId, 1))) << withoutId.dump();
    EXPECT_TRUE(payments->requests.empty());
    EXPECT_EQ(requests("POST", "/v1/order"), 0);
}

} // namespace
