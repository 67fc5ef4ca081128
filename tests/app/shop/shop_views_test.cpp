// The shop tab, the plan sheet and the orders screen as views over the fake
// backend, by element key: what the tab shows in each state of the account
// and its lists, its section toggles and its pull to refresh; the plan
// sheet's bounds, quick picks, totals, discount row and duration row; the
// orders screen's spinner, error with retry, empty texts, list, details
// dialog and cancellation.

#include "messenger_stage.h"
#include "provider_test_support.h"

#include "app/core/manual_clock.h"

#include "api/catalogue/product_catalogue.h"
#include "api/failure_texts.h"
#include "api/records/referral.h"
#include "core/app_locale.h"
#include "core/money_format.h"
#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "l10n/app_localizations.h"
#include "shop/orders_screen.h"
#include "shop/shop_screen.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include "support/list_view_checks.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>

namespace {

using namespace provider_testing;
using namespace quorval;
using namespace std::chrono_literals;
using fakes::FakeAnswer;

// A payment sheet that closes at once with none, and counts.
class CountedPayments : public PaymentLauncher {
public:
    std::vector<PaymentRequest> requests;

    QCoro::Task<std::optional<PaymentResult>> openPaymentScreen(QPointer<QQuickItem>, PaymentRequest request) override
    {
        requests.push_back(request);
        co_return std::nullopt;
    }
};

class ShopViews : public BackendProviderFixture {
protected:
    std::unique_ptr<messenger_testing::MessengerStage> stage;
    std::unique_ptr<ApiProvider> api;
    std::shared_ptr<CountedPayments> payments = std::make_shared<CountedPayments>();
    std::unique_ptr<QQuickItem> view;
    std::unique_ptr<AppLocalizations> en = AppLocalizations::forLocale(AppLocale("en"));
    std::vector<std::pair<ShopMessageKind, QString>> shown;
    bool withProvider = true;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        timing->scale[ApiWait::guardLimit] = 0.1;
        // No new-notice popup over the tab's cards.
        catalogue.notices.clear();
        TapThrottle::instance().resetForTesting();
        ShopScreenDependencies deps;
        deps.findApi = [this] { return withProvider ? api.get() : nullptr; };
        deps.showMessage
            = [this](QQuickItem*, ShopMessageKind kind, const QString& text) { shown.emplace_back(kind, text); };
        deps.navigation.go = [](const QString&) {};
        deps.navigation.push = [](const QString&) {};
        deps.payments = payments;
        ShopPageState::setDefaultDependencies(deps);
        stage = std::make_unique<messenger_testing::MessengerStage>(QSize(1100, 1300));
    }

    void TearDown() override
    {
        view.reset();
        stage.reset();
        ShopPageState::setDefaultDependencies(std::nullopt);
        api.reset();
        TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    // The US$ row of a plan's card by the card's key; empty when it shows none.
    QString usdRowOf(const char* card) const
    {
        QQuickItem* tile = item(card);
        QQuickItem* row = tile ? testing_support::findItem(tile, QStringLiteral("shop-product-usd-price")) : nullptr;
        return row ? row->property("text").toString() : QString();
    }
    QString monthlyRulesUsd() const
    {
        return formatUsd(double(catalogue.rule["display_prices"]["Monthly"]["windows_onetime_usd"].get<int>()));
    }
    // No rules come yet, as at the start of a run, and a new provider.
    void forgetRules()
    {
        clearReferralRuleTables();
        service().forgetRulesForTesting();
        api = std::make_unique<ApiProvider>(service());
    }

    // The tab's waits on a hand-moved clock.
    std::shared_ptr<shell_testing::ManualClock> useManualClock()
    {
        auto clock = std::make_shared<shell_testing::ManualClock>();
        ShopScreenDependencies deps;
        deps.clock = clock;
        deps.findApi = [this] { return api.get(); };
        deps.showMessage = [](QQuickItem*, ShopMessageKind, const QString&) {};
        deps.navigation.go = [](const QString&) {};
        deps.navigation.push = [](const QString&) {};
        deps.payments = payments;
        ShopPageState::setDefaultDependencies(deps);
        return clock;
    }

    void signInDemo()
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
    }

    // The area's view `file` on the stage's page, as the router shows it.
    void load(const char* file)
    {
        view.reset();
        QQmlComponent component(&stage->engine(), QUrl(QStringLiteral("qrc:/Quorval/Shop/") + QLatin1String(file)));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        QObject* object = component.beginCreate(stage->engine().rootContext());
        view.reset(qobject_cast<QQuickItem*>(object));
        ASSERT_TRUE(view);
        view->setParentItem(stage->page());
        view->setSize(stage->page()->size());
        component.completeCreate();
    }

    // A shown item of that key on the page or in a dialog above it.
    QQuickItem* item(const QString& key) const
    {
        if (QQuickItem* found = testing_support::findItem(view.get(), key))
            return found;
        return testing_support::findItem(stage->window().contentItem(), key);
    }
    QQuickItem* item(const char* key) const { return item(QString::fromLatin1(key)); }
    bool shows(const char* key) const
    {
        QQuickItem* found = item(key);
        return found && found->isVisible() && found->width() > 0 && found->height() > 0;
    }
    bool waitShows(const char* key, std::chrono::milliseconds limit = 10s)
    {
        return testing_support::waitUntil([&] { return shows(key); }, limit);
    }
    void click(const char* key)
    {
        ASSERT_TRUE(waitShows(key)) << key;
        // Until the entrances and the sheets' slides have run, a tap can
        // land beside the item: wait for it to stand still.
        QRectF last;
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                const QRectF now = testing_support::sceneBox(item(key));
                const bool still = now == last;
                last = now;
                testing_support::spin(80ms);
                return still;
            },
            5s))
            << key;
        stage->click(item(key));
    }
    QString textOf(const char* key) const
    {
        QQuickItem* found = item(key);
        return found ? found->property("text").toString() : QString();
    }
    QObject* state() const { return view->property("screenState").value<QObject*>(); }
    // `count` more orders of the demo account, the last the newest.
    void seedOrders(int count)
    {
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-count - 2);
        for (int i = 0; i < count; ++i)
            catalogue.orders.push_back(fakes::CatalogueOrder {"ord-" + std::to_string(5000 + i),
                catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->id, i % 2 ? "p-monthly" : "p-annual", 1,
                i % 3 ? "completed" : "pending", start.addDays(i), start.addDays(i)});
    }
    int requests(const char* method, const char* path) const
    {
        return backend.requestCount(method, QString::fromLatin1(path));
    }

    // An action whose request is held at the fake: the view it is pressed
    // on, its request, the press, and whether the view is ready for it and
    // busy with it.
    struct HeldAction {
        const char* file;
        QByteArray method;
        const char* path;
        std::function<void()> press;
        std::function<bool()> ready;
        std::function<bool()> busy;
    };
    QVariantMap welcomeCard() const
    {
        for (const QVariant& card : qobject_cast<ShopScreen*>(state())->bonuses())
            if (card.toMap().value(QStringLiteral("name")) == QLatin1String("welcome_bonus"))
                return card.toMap();
        return {};
    }
    HeldAction bonusClaim()
    {
        return {"ShopScreen.qml", "POST", "/v1/bonus",
            [this] { qobject_cast<ShopScreen*>(state())->onBonusTap(QStringLiteral("welcome_bonus")); },
            [this] { return welcomeCard().value(QStringLiteral("state")) == QLatin1String("available"); },
            [this] { return welcomeCard().value(QStringLiteral("claiming")).toBool(); }};
    }
    HeldAction orderCancellation()
    {
        return {"OrdersScreen.qml", "DELETE", "/v1/order/{id}",
            [this] {
                qobject_cast<OrdersScreen*>(state())->startCancel({{QStringLiteral("id"), QStringLiteral("ord-3003")}});
            },
            [this] { return shows("order-card-ord-3003"); }, [this] { return shows("order-cancelling"); }};
    }
    // Signed in to the demo account on a new view of the action, ready for
    // it, with nothing on its way.
    void openFor(const HeldAction& action)
    {
        catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->claimedBonuses.clear();
        signInDemo();
        load(action.file);
        ASSERT_TRUE(testing_support::waitUntil(action.ready, 10s));
        ASSERT_TRUE(testing_support::waitUntil([] { return quorval::sharedHttpClient()->inFlight() == 0; }));
        shown.clear();
        backend.clearRequests();
        TapThrottle::instance().resetForTesting();
    }
    void closeView()
    {
        view.reset();
        api.reset();
        drainRequests();
    }
};

Json membershipAnswer(const char* status, int days)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return Json {{"id", "m-test"}, {"status", status},
        {"expired_at", now.addDays(days).toString(Qt::ISODate).toStdString()},
        {"updated_at", now.addDays(-10).toString(Qt::ISODate).toStdString()},
        {"created_at", now.addDays(-20).toString(Qt::ISODate).toStdString()}};
}

// --- The shop tab -------------------------------------------------------------

TEST_F(ShopViews, TheShopInEachStateOfTheAccountAndItsLists)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    const std::vector<Json> products = catalogue.products;
    const auto bonusOffers = catalogue.bonusOffers;
    const Case cases[] = {
        // Signed out first: later cases leave a session behind.
        {"no provider", [this] { withProvider = false; }, {"shop-no-provider"},
            {"shop-plans-section", "shop-membership-section"}},
        {"signed out", [this] { api = std::make_unique<ApiProvider>(service()); },
            {"shop-membership-signed-out-state", "shop-sign-in", "shop-product-p-monthly"}, {"shop-no-provider"}},
        {"loading",
            [this] {
                backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::hang());
                signInDemo();
            },
            {"shop-membership-loading"}, {"shop-membership-card"}},
        {"guest",
            [this] {
                catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->status = "guest";
                signInDemo();
            },
            {"shop-membership-card", "shop-membership-time-left"}, {"shop-membership-signed-out-state"}},
        {"trial",
            [this] {
                backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(membershipAnswer("trial", 3)));
                signInDemo();
            },
            {"shop-membership-card", "shop-upgrade"}, {"shop-renew"}},
        {"active", [this] { signInDemo(); }, {"shop-membership-card", "shop-membership-progress"},
            {"shop-upgrade", "shop-renew"}},
        {"expired",
            [this] {
                backend.script(
                    "GET", QStringLiteral("/v1/member"), FakeAnswer::success(membershipAnswer("expired", -2)));
                signInDemo();
            },
            {"shop-renew"}, {"shop-upgrade", "shop-membership-progress"}},
        // The catalogue's fetch raises no provider flag: the tab's own
        // reload shows the progress card instead of the empty text.
        {"plans loading",
            [this] {
                backend.script("POST", QStringLiteral("/v1/public/product"), FakeAnswer::hang());
                backend.script("GET", QStringLiteral("/v1/bonus"), FakeAnswer::hang());
                signInDemo();
            },
            {"shop-plans-loading"}, {"shop-plans-empty"}},
        {"no plans",
            [this] {
                catalogue.products.clear();
                signInDemo();
            },
            {"shop-plans-empty"}, {"shop-product-p-monthly"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        api.reset();
        drainRequests();
        withProvider = true;
        catalogue.products = products;
        catalogue.bonusOffers = bonusOffers;
        catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->status = "active";
        c.arrange();
        load("ShopScreen.qml");
        for (const char* key : c.shown)
            EXPECT_TRUE(waitShows(key)) << key;
        testing_support::spin(100ms);
        for (const char* key : c.hidden)
            EXPECT_FALSE(shows(key)) << key;
    }
}

TEST_F(ShopViews, AnExpiredCardNamesItsDayOnlyWhenTheExpiryReads)
{
    struct Case {
        const char* what;
        Json membership;
        QString shown;
    };
    Json undated = membershipAnswer("expired", 0);
    undated["expired_at"] = "";
    const Case cases[] = {
        {"dated", Json {{"status", "expired"}, {"expired_at", "2026-03-05T23:30:00"}}, en->expiredOn("5/3/2026")},
        {"undated", undated, en->expired()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        api.reset();
        drainRequests();
        backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(c.membership));
        signInDemo();
        load("ShopScreen.qml");
        ASSERT_TRUE(waitShows("shop-renew"));
        EXPECT_EQ(textOf("shop-membership-expiry"), c.shown);
    }
}

// An account made a minute ago has had no membership: the backend says
// "inactive" with no expiry, and the card says there is none rather than
// that it expired.
TEST_F(ShopViews, AnAccountThatNeverHadAMembershipShowsTheEmptyCard)
{
    Json never = membershipAnswer("inactive", 0);
    never["expired_at"] = "";
    backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(never));
    signInDemo();
    load("ShopScreen.qml");
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return api->membership().has_value() && !api->isRefreshingMembership(); }, 20s));
    testing_support::spin(100ms);
    EXPECT_TRUE(shows("shop-membership-empty-state"));
    EXPECT_FALSE(shows("shop-renew"));
    EXPECT_FALSE(shows("shop-membership-card"));
}

TEST_F(ShopViews, TheSectionsToggleAndTheBonusesShowTheirCardsOrTheEmptyText)
{
    catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->claimedBonuses.clear();
    signInDemo();
    load("ShopScreen.qml");
    ASSERT_TRUE(waitShows("shop-product-p-monthly"));
    EXPECT_FALSE(shows("shop-bonus-welcome_bonus"));

    click("shop-bonus-section-header");
    EXPECT_TRUE(waitShows("shop-bonus-welcome_bonus"));
    EXPECT_TRUE(state()->property("bonusesExpanded").toBool());
    click("shop-plans-section-header");
    EXPECT_FALSE(state()->property("plansExpanded").toBool());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !shows("shop-product-p-monthly"); }, 5s));
    click("shop-plans-section-header");
    EXPECT_TRUE(waitShows("shop-product-p-monthly"));

    // The welcome bonus claimed from its card.
    click("shop-bonus-welcome_bonus");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shown.empty(); }, 10s));
    EXPECT_EQ(shown.back().first, ShopMessageKind::success);
    EXPECT_EQ(shown.back().second, en->bonusClaimedSuccessfully());

    catalogue.bonusOffers.clear();
    view.reset();
    api.reset();
    drainRequests();
    signInDemo();
    load("ShopScreen.qml");
    click("shop-bonus-section-header");
    EXPECT_TRUE(waitShows("shop-bonuses-empty"));
}

TEST_F(ShopViews, APullSpinsUntilTheForcedReloadEndsAndASecondPullStartsNoOther)
{
    signInDemo();
    load("ShopScreen.qml");
    ASSERT_TRUE(waitShows("shop-product-p-quarterly"));
    QQuickItem* page = item("tab-page-scroll")->parentItem();
    ASSERT_TRUE(page);
    // A drag from the page's top well past the arming pull, and the release.
    const auto pullDown = [this] {
        const QPoint from(550, 150);
        QTest::mousePress(&stage->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 30; ++step) {
            QTest::mouseMove(&stage->window(), from + QPoint(0, step * 25));
            QTest::qWait(8);
        }
        QTest::mouseRelease(&stage->window(), Qt::LeftButton, {}, from + QPoint(0, 750));
    };
    const auto refreshing = [page] { return page->property("refreshing").toBool(); };
    testing_support::spin(300ms);
    // The attempt and its guard outlast the held answer.
    timing->scale[ApiWait::attemptLimit] = 1;
    timing->scale[ApiWait::guardLimit] = 1;
    backend.clearRequests();
    backend.hold("POST", QStringLiteral("/v1/public/product"));

    pullDown();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
    // The indicator spins on for as long as the reload runs.
    testing_support::spin(800ms);
    EXPECT_TRUE(refreshing());
    pullDown();
    testing_support::spin(200ms);
    EXPECT_EQ(requests("POST", "/v1/public/product"), 1);

    backend.release();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !refreshing(); }));
    EXPECT_EQ(requests("POST", "/v1/public/product"), 1);
}

// The US$ prices come with the rules, the plans with the catalogue: the
// monthly plan's US$ row shows whichever of the two answers comes last.
TEST_F(ShopViews, TheUsPriceRowShowsWhicheverAnswerComesLast)
{
    struct Case {
        const char* name;
        QByteArray heldMethod;
        QString heldPath;
    };
    const Case cases[] = {
        {"rules after the plans", "GET", QStringLiteral("/v1/public/rule")},
        {"plans after the rules", "POST", QStringLiteral("/v1/public/product")},
    };
    signInDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRules();
        backend.clearRequests();
        backend.hold(c.heldMethod, c.heldPath);
        load("ShopScreen.qml");
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        // The other answer has landed and been drawn.
        testing_support::spin(500ms);
        backend.release();
        ASSERT_TRUE(waitShows("shop-product-p-monthly"));
        EXPECT_TRUE(
            testing_support::waitUntil([&] { return usdRowOf("shop-product-p-monthly") == monthlyRulesUsd(); }, 5s))
            << usdRowOf("shop-product-p-monthly").toStdString() << " instead of " << monthlyRulesUsd().toStdString();
        view.reset();
    }
}

// The first ask for the rules may fail (offline, or before the endpoint is
// known) while the plans show from the cache or a later answer: the shop
// asks again at its next reload, and the US$ row comes with the answer.
TEST_F(ShopViews, AFailedRulesLoadIsAskedAgainAtTheNextReload)
{
    signInDemo();
    forgetRules();
    backend.scriptOnce("GET", QStringLiteral("/v1/public/rule"), FakeAnswer::envelope(500, "Internal Server Error"));
    ShopRoute::instance().setLocation(QStringLiteral("/shop"));
    load("ShopScreen.qml");
    ASSERT_TRUE(waitShows("shop-product-p-monthly"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("GET", "/v1/public/rule") == 1; }));
    testing_support::spin(300ms);
    EXPECT_EQ(usdRowOf("shop-product-p-monthly"), QString());

    // Away to the dashboard and back.
    ShopRoute::instance().setLocation(QStringLiteral("/dashboard"));
    ShopRoute::instance().setLocation(QStringLiteral("/shop"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return usdRowOf("shop-product-p-monthly") == monthlyRulesUsd(); }, 5s))
        << usdRowOf("shop-product-p-monthly").toStdString() << " instead of " << monthlyRulesUsd().toStdString();
    EXPECT_EQ(requests("GET", "/v1/public/rule"), 2);

    // Once they came, a reload asks for them no more.
    ShopRoute::instance().setLocation(QStringLiteral("/dashboard"));
    ShopRoute::instance().setLocation(QStringLiteral("/shop"));
    testing_support::spin(300ms);
    EXPECT_EQ(requests("GET", "/v1/public/rule"), 2);
}

// A backend that was down at the start missed the rules too: the plans'
// own retry that finds it again brings the US$ prices with the plans.
TEST_F(ShopViews, ThePlansRetryThatFindsTheBackendBringsTheUsPricesToo)
{
    auto clock = useManualClock();
    signInDemo();
    forgetRules();
    backend.script("POST", QStringLiteral("/v1/public/product"), FakeAnswer::envelope(500, "Plans are resting"));
    backend.script("GET", QStringLiteral("/v1/public/rule"), FakeAnswer::envelope(500, "Rules are resting"));
    load("ShopScreen.qml");
    ASSERT_TRUE(waitShows("shop-plans-error", 20s));
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("GET", "/v1/public/rule") == 1; }));

    backend.clearScripts();
    clock->advance(ShopScreen::plansRetryFirst);
    ASSERT_TRUE(waitShows("shop-product-p-monthly"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return usdRowOf("shop-product-p-monthly") == monthlyRulesUsd(); }, 5s))
        << usdRowOf("shop-product-p-monthly").toStdString() << " instead of " << monthlyRulesUsd().toStdString();
}

// --- The plan sheet --------------------------------------------------------------

TEST_F(ShopViews, ThePlanSheetsBoundsPicksTotalsAndDiscountRow)
{
    // At its 30-day anchor price of 1000 the monthly plan has no discount.
    for (Json& product : catalogue.products) {
        if (product["id"] == "p-monthly")
            product["price"] = 1000;
    }
    signInDemo();
    load("ShopScreen.qml");
    click("shop-product-p-quarterly");
    ASSERT_TRUE(waitShows("plan-sheet-confirm"));
    EXPECT_TRUE(shows("plan-sheet-discount"));
    EXPECT_EQ(item("plan-sheet-discount")->property("value").toString(), QStringLiteral("10%"));
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("1"));
    EXPECT_FALSE(item("plan-sheet-minus")->isEnabled());
    EXPECT_TRUE(item("plan-sheet-plus")->isEnabled());

    click("plan-sheet-pick-12");
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("12"));
    EXPECT_FALSE(item("plan-sheet-plus")->isEnabled());
    click("plan-sheet-plus");
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("12"));
    click("plan-sheet-minus");
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("11"));

    click("plan-sheet-pick-3");
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("3"));
    EXPECT_EQ(textOf("plan-sheet-total"), formatAud(3 * 2699));
    EXPECT_EQ(textOf("plan-sheet-total-days"), formatPeriodDuration(*en, 270));

    click("plan-sheet-confirm");
    ASSERT_TRUE(testing_support::waitUntil([&] { return payments->requests.size() == 1; }, 10s));
    EXPECT_EQ(payments->requests[0].quantity, 3);
    EXPECT_DOUBLE_EQ(payments->requests[0].amount, 3 * 2699);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !shows("plan-sheet-confirm"); }, 5s));

    // A plan at its anchor price has no discount row; each opening starts
    // at 1.
    TapThrottle::instance().resetForTesting();
    click("shop-product-p-monthly");
    ASSERT_TRUE(waitShows("plan-sheet-confirm"));
    EXPECT_FALSE(shows("plan-sheet-discount"));
    EXPECT_EQ(textOf("plan-sheet-quantity"), QStringLiteral("1"));
    EXPECT_EQ(textOf("plan-sheet-total-days"), formatPeriodDuration(*en, 30));
    click("plan-sheet-close");
    EXPECT_TRUE(testing_support::waitUntil([&] { return !shows("plan-sheet-confirm"); }, 5s));
    EXPECT_EQ(payments->requests.size(), 1u);
}

TEST_F(ShopViews, ThePlanSheetsDurationRowAndTotalReadThePeriodInItsOwnUnit)
{
    struct Case {
        const char* what;
        QVariant period;
        const char* shown;
        const char* pick; // the quantity picked, by its key
        const char* total;
    };
    const Case cases[] = {
        {"half a day, three times", 0.5, "12 hours", "plan-sheet-pick-3", "36 hours"},
        {"an hour, three times", 1.0 / 24, "1 hour", "plan-sheet-pick-3", "3 hours"},
        {"half an hour", 1.0 / 48, "30 minutes", "plan-sheet-pick-1", "30 minutes"},
        {"a day and a half, twice", 1.5, "1 day", "plan-sheet-plus", "3 days"},
        {"a day", 1, "1 day", "plan-sheet-pick-1", "1 day"},
        {"a month, a dozen times", 30, "30 days", "plan-sheet-pick-12", "360 days"},
        {"a year", 365, "365 days", "plan-sheet-pick-1", "365 days"},
        {"no period, six times", QVariant(), "30 days", "plan-sheet-pick-6", "180 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap plan {{"id", "p-test"}, {"name", "Daily"}, {"price", 100}};
        if (c.period.isValid())
            plan.insert(QStringLiteral("period"), c.period);
        QPointer<ModalRoute> route = VmxMessenger::openRoute(
            stage->page(), QUrl(QStringLiteral("qrc:/Quorval/Shop/PlanPurchaseSheet.qml")), {{"plan", plan}});
        ASSERT_TRUE(route);
        ASSERT_TRUE(waitShows("plan-sheet-period"));
        EXPECT_EQ(item("plan-sheet-period")->property("value").toString().toStdString(), c.shown);
        click(c.pick);
        EXPECT_EQ(textOf("plan-sheet-total-days").toStdString(), c.total);
        route->close();
        ASSERT_TRUE(testing_support::waitUntil([&] { return route.isNull(); }));
    }
}

// A plan fetch that fails is told as such, with its retry, and the tab
// fetches again by itself while it is shown: at once on the button, else
// after a wait that grows.
TEST_F(ShopViews, APlanFetchThatFailsShowsItsErrorAndComesBackWithoutAPress)
{
    // Each attempt of a hung fetch gives up in a few hundred milliseconds.
    timing->scale[ApiWait::attemptLimit] = 0.01;
    timing->scale[ApiWait::backoff] = 0.01;
    auto clock = useManualClock();

    struct Case {
        const char* what;
        FakeAnswer answer;
        QString text;
        // True: the retry button; false: the wait.
        bool press;
        // Each try lasts long enough for a press on its way.
        bool slow;
    };
    const QString unreachable = discoveryFailureMessages(*en).serverUnreachable;
    const Case cases[] = {
        {"hung", FakeAnswer::hang(), unreachable, false, true},
        {"closed", FakeAnswer::closeConnection(), unreachable, true, false},
        {"refused", FakeAnswer::envelope(500, "Plans are resting"), QStringLiteral("Plans are resting"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        api.reset();
        drainRequests();
        backend.clearScripts();
        backend.script("POST", QStringLiteral("/v1/public/product"), c.answer);
        signInDemo();
        load("ShopScreen.qml");
        ASSERT_TRUE(waitShows("shop-plans-error", 20s));
        EXPECT_FALSE(shows("shop-plans-empty"));
        EXPECT_EQ(textOf("shop-plans-error-text"), c.text);
        EXPECT_TRUE(shows("shop-plans-retry"));

        // Still failing: the tab's own try keeps the error on show all along
        // (an idle tab draws nothing), and the next one waits twice as long.
        const int fetches = requests("POST", "/v1/public/product");
        int spinnerChanges = 0;
        const auto counting
            = QObject::connect(item("shop-plans-loading"), &QQuickItem::visibleChanged, [&] { ++spinnerChanges; });
        clock->advance(ShopScreen::plansRetryFirst);
        EXPECT_TRUE(testing_support::waitUntil(
            [&] {
                return requests("POST", "/v1/public/product") > fetches
                    && clock->hasCallIn(2 * ShopScreen::plansRetryFirst);
            },
            20s));
        QObject::disconnect(counting);
        EXPECT_TRUE(shows("shop-plans-error"));
        EXPECT_EQ(textOf("shop-plans-error-text"), c.text);
        EXPECT_EQ(spinnerChanges, 0);
        const int again = requests("POST", "/v1/public/product");
        clock->advance(ShopScreen::plansRetryFirst);
        testing_support::spin(100ms);
        EXPECT_EQ(requests("POST", "/v1/public/product"), again);

        if (c.slow) {
            // A press while the tab's own try is on its way joins it and
            // shows its progress; the wait after it grows on.
            clock->advance(ShopScreen::plansRetryFirst);
            click("shop-plans-retry");
            EXPECT_TRUE(shows("shop-plans-loading"));
            EXPECT_TRUE(testing_support::waitUntil(
                [&] { return shows("shop-plans-error") && clock->hasCallIn(4 * ShopScreen::plansRetryFirst); }, 20s));
            EXPECT_EQ(clock->pending(), 1);
        }

        // The backend answers again.
        backend.clearScripts();
        if (c.press)
            click("shop-plans-retry");
        else
            clock->advance(ShopScreen::plansRetryLongest);
        EXPECT_TRUE(waitShows("shop-product-p-monthly"));
        EXPECT_FALSE(shows("shop-plans-error"));
    }
}

// --- The orders screen --------------------------------------------------------------

TEST_F(ShopViews, OrdersWithoutAProviderShowTheUnavailableTextAndTheWayBack)
{
    withProvider = false;
    load("OrdersScreen.qml");
    EXPECT_TRUE(waitShows("orders-unavailable"));
    EXPECT_EQ(item("service-unavailable-text")->property("text").toString(), "Service unavailable");
    EXPECT_FALSE(shows("list-screen-header"));
    QJSValue router = stage->engine().evaluate(QStringLiteral("({ pops: 0, pop: function() { this.pops += 1 } })"));
    view->setProperty("router", QVariant::fromValue(router));
    click("service-unavailable-back");
    EXPECT_EQ(router.property(QStringLiteral("pops")).toInt(), 1);
}

TEST_F(ShopViews, TheFirstOrdersLoadShowsTheSpinnerThenTheErrorWithItsRetry)
{
    signInDemo();
    backend.script("GET", QStringLiteral("/v1/order"), FakeAnswer::hang());
    load("OrdersScreen.qml");
    EXPECT_TRUE(waitShows("orders-spinner"));
    EXPECT_TRUE(shows("list-screen-spinner"));
    EXPECT_FALSE(shows("list-screen-refresh"));

    drainRequests();
    backend.script("GET", QStringLiteral("/v1/order"), FakeAnswer::envelope(500, "Orders are resting"));
    QMetaObject::invokeMethod(state(), "startRefresh");
    ASSERT_TRUE(waitShows("list-screen-error"));
    EXPECT_FALSE(textOf("list-screen-error-text").isEmpty());
    EXPECT_FALSE(shows("orders-list"));
    // The filters stay above the error.
    EXPECT_TRUE(shows("orders-filter-all"));

    backend.clearScripts();
    click("list-screen-retry");
    EXPECT_TRUE(waitShows("order-card-ord-3003"));
    EXPECT_FALSE(shows("list-screen-error"));
}

TEST_F(ShopViews, TheEmptyTextFollowsTheFilter)
{
    signInDemo();
    backend.script(
        "GET", QStringLiteral("/v1/order"), FakeAnswer::success(Json {{"orders", Json::array()}, {"total", 0}}));
    load("OrdersScreen.qml");
    ASSERT_TRUE(waitShows("orders-empty"));
    EXPECT_EQ(textOf("orders-empty-text"), en->startShoppingToSeeOrders());
    click("orders-filter-completed");
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return textOf("orders-empty-text") == en->noOrdersWithStatus(en->completed()); }, 5s));
    click("orders-filter-pending");
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return textOf("orders-empty-text") == en->noOrdersWithStatus(en->pending()); }, 5s));
}

// The cards' model tells the list only what a step changed: a reload that
// brings the same orders, or any other change of the provider, nothing.
TEST_F(ShopViews, TheOrderCardsTellTheListOnlyWhatChanged)
{
    const std::unique_ptr<AppLocalizations> zh = AppLocalizations::forLocale(AppLocale("zh"));
    struct Case {
        const char* name;
        std::function<void(OrdersScreen&)> step;
        std::vector<std::string> told;
    };
    const auto reload = [this](OrdersScreen& screen) { awaitVoid(screen.refresh()); };
    const auto order = [this](const char* id) {
        for (auto& entry : catalogue.orders)
            if (entry.id == id)
                return &entry;
        return static_cast<fakes::CatalogueOrder*>(nullptr);
    };
    // A clock that stands still, so that only the day-later case moves the
    // cards' ages.
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    const DateClockOverride fixed([now] { return now; });
    std::optional<DateClockOverride> later;
    // The list shows the newest first: ord-3003, ord-3002, ord-3001.
    const Case cases[] = {
        {"a reload that brings the same orders", reload, {}},
        {"a membership refresh", [this](OrdersScreen&) { awaitVoid(api->refreshMembership()); }, {}},
        {"the loading flag of a reload", [this](OrdersScreen&) { awaitVoid(api->loadOrders()); }, {}},
        {"an order paid meanwhile",
            [&](OrdersScreen& screen) {
                order("ord-3003")->status = "completed";
                reload(screen);
            },
            {"change 0-0"}},
        {"a new order",
            [&](OrdersScreen& screen) {
                catalogue.orders.push_back(*order("ord-3003"));
                catalogue.orders.back().id = "ord-3010";
                reload(screen);
            },
            {"insert 0-0"}},
        {"the completed filter", [this](OrdersScreen&) { api->setOrderStatusFilter("completed"); }, {"remove 0-0"}},
        {"another language", [&](OrdersScreen& screen) { screen.setMessages(zh.get()); }, {"change 0-2"}},
        // Once the clock has moved on, every card is made again at its next
        // read, its age renewed.
        {"a reload a day later",
            [&](OrdersScreen& screen) {
                later.emplace([now] { return now + 24h; });
                reload(screen);
            },
            {"change 0-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        later.reset();
        catalogue = fakes::FakeCatalogue();
        catalogue.notices.clear();
        signInDemo();
        OrdersScreen screen;
        QAbstractItemModelTester tester(screen.orderModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        awaitVoid(screen.refresh());
        ASSERT_EQ(screen.orderModel()->rowCount(), 3);
        testing_support::ModelAnnouncements announcements(screen.orderModel());
        c.step(screen);
        EXPECT_EQ(announcements.seen, c.told);
        // The rows are those a fresh screen would show.
        OrdersScreen fresh;
        fresh.setMessages(screen.messages());
        EXPECT_EQ(screen.orderModel()->rows(), fresh.orderModel()->rows());
    }
}

// Read halfway down a long list, the reader keeps the place across a reload
// that changes one order or none, another language and another theme.
TEST_F(ShopViews, TheOrdersListKeepsItsPlaceAcrossReloadsLanguagesAndThemes)
{
    seedOrders(200);
    signInDemo();
    load("OrdersScreen.qml");
    ASSERT_TRUE(waitShows("order-card-ord-5199"));
    auto* screen = qobject_cast<OrdersScreen*>(state());
    ASSERT_TRUE(screen);
    const testing_support::ListStep cases[] = {
        {"a reload with one order paid",
            [&](int) {
                catalogue.orders[catalogue.orders.size() - 101].status = "completed";
                awaitVoid(screen->refresh());
            }},
        {"a reload that changes nothing", [&](int) { awaitVoid(screen->refresh()); }},
        {"a membership refresh", [&](int) { awaitVoid(api->refreshMembership()); }},
        {"Chinese", [&](int) { stage->setLocale(QStringLiteral("zh")); }},
        {"Arabic", [&](int) { stage->setLocale(QStringLiteral("ar")); }},
        {"the dark theme", [](int) { ThemeState::instance().show(darkTheme()); }},
        {"the light theme", [](int) { ThemeState::instance().show(lightTheme()); }},
    };
    QQuickItem* list = item("orders-list");
    // The entrances run their course first.
    testing_support::spin(1500ms);
    testing_support::scrollToRow(list, 100);
    const QString card = QStringLiteral("order-card-");
    ASSERT_EQ(testing_support::placeOf(list, card).topName, "order-card-ord-5099");
    for (const testing_support::ListStep& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::expectKeepsPlace(list, card, c.act);
        EXPECT_LT(testing_support::delegatesOf(list, card).size(), 40U);
    }
}

TEST_F(ShopViews, TheListFiltersAndItsDetailsOfferCancelOnlyForPending)
{
    signInDemo();
    load("OrdersScreen.qml");
    ASSERT_TRUE(waitShows("order-card-ord-3003"));
    EXPECT_TRUE(shows("order-card-ord-3001"));
    EXPECT_EQ(textOf("orders-count"), QStringLiteral("3"));

    click("orders-filter-pending");
    EXPECT_TRUE(testing_support::waitUntil([&] { return !shows("order-card-ord-3001"); }, 5s));
    EXPECT_TRUE(shows("order-card-ord-3003"));
    click("orders-filter-all");
    ASSERT_TRUE(waitShows("order-card-ord-3001"));

    click("order-card-ord-3001");
    ASSERT_TRUE(waitShows("order-details-close"));
    EXPECT_FALSE(shows("order-details-cancel"));
    EXPECT_EQ(item("order-details-id")->property("value").toString(), QStringLiteral("ord-3001"));
    EXPECT_EQ(item("order-details-status")->property("value").toString(), en->completed());
    click("order-details-close");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shows("order-details-close"); }, 5s));

    click("order-card-ord-3003");
    ASSERT_TRUE(waitShows("order-details-cancel"));
    EXPECT_FALSE(shows("order-details-close"));
    EXPECT_EQ(item("order-details-status")->property("value").toString(), en->pending());
}

TEST_F(ShopViews, CancellingAPendingOrderTellsOfSuccessOrOfTheProvidersError)
{
    signInDemo();
    load("OrdersScreen.qml");

    backend.scriptOnce("DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::envelope(500, "The order is stuck"));
    click("order-card-ord-3003");
    click("order-details-cancel");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shown.empty(); }, 10s));
    EXPECT_EQ(shown.back().first, ShopMessageKind::error);
    EXPECT_EQ(shown.back().second, api->lastError());
    EXPECT_FALSE(shown.back().second.isEmpty());
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 1);

    shown.clear();
    click("list-screen-retry");
    click("order-card-ord-3003");
    click("order-details-cancel");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shown.empty(); }, 10s));
    EXPECT_EQ(shown.back().first, ShopMessageKind::success);
    EXPECT_EQ(shown.back().second, en->orderCancelledSuccessfully());
    // The reloaded list reads the client's "cancelled" as cancelled.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            QQuickItem* card = item("order-card-ord-3003");
            QQuickItem* label = card ? testing_support::findItem(card, QStringLiteral("order-status-label")) : nullptr;
            return label && label->property("text").toString() == en->orderStatusCancelled();
        },
        10s));
}

// While a cancellation is on its way the card says so and its details offer
// no second cancel; the one request tells its outcome once.
TEST_F(ShopViews, AnOrderBeingCancelledShowsItAndTakesNoSecondCancel)
{
    // The cancel waits at the backend for as long as the test needs.
    timing->scale[ApiWait::attemptLimit] = 1.0;
    timing->scale[ApiWait::guardLimit] = 1.0;
    signInDemo();
    load("OrdersScreen.qml");
    backend.hold("DELETE", QStringLiteral("/v1/order/{id}"));
    click("order-card-ord-3003");
    click("order-details-cancel");
    ASSERT_TRUE(waitShows("order-cancelling"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shows("order-details-cancel"); }, 5s));
    click("order-card-ord-3003");
    ASSERT_TRUE(waitShows("order-details-close"));
    EXPECT_FALSE(shows("order-details-cancel"));
    click("order-details-close");
    EXPECT_TRUE(shown.empty());
    backend.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !shown.empty(); }, 10s));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !shows("order-cancelling"); }, 5s));
    testing_support::spin(300ms);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().second, en->orderCancelledSuccessfully());
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 1);
}

// A bonus claim or a cancellation held past the limit: the screen says the
// outcome is not known yet, stays busy, sends nothing on a second press and
// tells the late answer when it comes.
TEST_F(ShopViews, AClaimOrACancellationPastTheLimitWaitsForItsOwnAnswer)
{
    struct Case {
        const char* name;
        HeldAction action;
        std::optional<FakeAnswer> answer;
        QString said;
    };
    const Case cases[] = {
        {"bonus claimed late", bonusClaim(), std::nullopt, en->bonusClaimedSuccessfully()},
        {"bonus refused late", bonusClaim(), FakeAnswer::envelope(500, "Database down"), en->failedToClaimBonus()},
        {"order cancelled late", orderCancellation(), std::nullopt, en->orderCancelledSuccessfully()},
        {"cancellation refused late", orderCancellation(), FakeAnswer::envelope(500, "The order is stuck"),
            QStringLiteral("The order is stuck")},
    };
    // The limit runs out at 600 ms; the held request waits on.
    timing->scale[ApiWait::attemptLimit] = 1.0;
    timing->scale[ApiWait::guardLimit] = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldAction& a = c.action;
        ASSERT_NO_FATAL_FAILURE(openFor(a));
        if (c.answer)
            backend.scriptOnce(a.method, QString::fromLatin1(a.path), *c.answer);
        backend.hold(a.method, QString::fromLatin1(a.path));
        a.press();
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return !shown.empty() && shown.back().second == en->requestOutcomeUnknown(); }, 5s));
        EXPECT_TRUE(a.busy());
        TapThrottle::instance().resetForTesting();
        a.press();
        testing_support::spin(100ms);
        EXPECT_EQ(requests(a.method.constData(), a.path), 1);
        backend.release();
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return shown.back().second != en->requestOutcomeUnknown(); }, 10s));
        EXPECT_EQ(shown.back().second, c.said);
        EXPECT_TRUE(testing_support::waitUntil([&] { return !a.busy(); }, 5s));
        EXPECT_EQ(requests(a.method.constData(), a.path), 1);
        closeView();
    }
}

// The session ends while a claim or a cancellation is on its way and the
// page stays shown: its outcome is told to nobody and the busy state goes.
TEST_F(ShopViews, AClaimOrACancellationOfASessionThatEndedOnTheWayTellsNothing)
{
    struct Case {
        const char* name;
        HeldAction action;
        std::function<void()> ending;
    };
    const auto signOut = [this] { await(api->logout(), 10s); };
    const auto signOutHere = [this] { await(api->logout(true), 10s); };
    // The membership refresh finds the token refused; the session dialog's
    // sign-in signs out here.
    const auto refusedToken = [this] {
        ApiService::setSessionHook([this] {
            auto here = api->logout(true);
            Q_UNUSED(here);
        });
        backend.scriptOnce("GET", QStringLiteral("/v1/member"), FakeAnswer::envelope(401, "Token expired"));
        awaitVoid(api->refreshMembership(), 10s);
    };
    const Case cases[] = {
        {"cancellation, signed out", orderCancellation(), signOut},
        {"cancellation, signed out here only", orderCancellation(), signOutHere},
        {"cancellation, refused token", orderCancellation(), refusedToken},
        {"bonus claim, signed out", bonusClaim(), signOut},
        {"bonus claim, refused token", bonusClaim(), refusedToken},
    };
    timing->scale[ApiWait::attemptLimit] = 1.0;
    timing->scale[ApiWait::guardLimit] = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldAction& a = c.action;
        ASSERT_NO_FATAL_FAILURE(openFor(a));
        backend.hold(a.method, QString::fromLatin1(a.path));
        a.press();
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        c.ending();
        backend.release();
        EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isLoggedIn(); }, 10s));
        EXPECT_TRUE(testing_support::waitUntil([&] { return !a.busy(); }, 10s));
        testing_support::spin(300ms);
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? std::string() : shown.back().second.toStdString());
        ApiService::setSessionHook({});
        closeView();
    }
}

} // namespace
