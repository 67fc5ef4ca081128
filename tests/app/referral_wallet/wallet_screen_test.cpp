// The wallet page's state against the fake catalogue: the figures it
// shows, the withdrawal gate, and the withdrawal with every outcome of its
// request, including one that answers only after the guard gave up.

#include "wallet_test_support.h"

#include "provider_test_support.h"

#include "api/catalogue/product_catalogue.h"
#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/support_email.h"
#include "referral/wallet/wallet_screen.h"
#include "referral/wallet/wallet_transactions.h"
#include "support/list_view_checks.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"

#include <QAbstractItemModelTester>

#include <QCoro/QCoroSignal>

using namespace wallet_testing;
using namespace provider_testing;
using namespace std::chrono_literals;
using quorval::ModalRoute;
using quorval::WalletScreen;
using quorval::WithdrawalDialog;
using quorval::WithdrawalTexts;

namespace {

// Read with GET and asked for a withdrawal with PUT, so the tests count the two methods apart: a
// reload of the wallet never passes for a withdrawal that was sent.
const QString kWallet = QStringLiteral("/v1/wallet");
const QString kRule = QStringLiteral("/v1/public/rule");

// One message handed to the screen's `show` callback. `onView` records only whether a context item
// came with it, which tells a message shown on the page's own view from one shown without it.
struct Shown {
    bool onView;
    bool error;
    QString text;
};

// A send the test answers by hand.
class HeldSend : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    Json answer;
    QCoro::Task<Json> send(QString, WithdrawalTexts)
    {
        ++calls;
        // The coroutine rests here until `release` is emitted. Signals are not stored, so a
        // release emitted before `send` has been entered is lost and the send would wait on.
        auto released = qCoro(this, &HeldSend::release);
        co_await std::move(released);
        // Read only after the release, so what counts is the answer held at that moment. The
        // object has to outlive any send still waiting on it.
        co_return answer;
    }
Q_SIGNALS:
    void release();
};

// Drives a real WalletScreen whose ways out are replaced: `screen()` wires the callbacks so that
// each form, route and message lands in a vector here. The helpers build on one another:
// `openForm` goes through the gate, `openFilledForm` also fills the fields, and the two submit
// helpers also send and come back at the guard's limit.
class WalletScreenTest : public BackendProviderFixture {
protected:
    // Screens fetch this pointer through a callback on each use, so they see the provider held
    // now, not the one held when they were built.
    std::unique_ptr<ApiProvider> api;
    std::vector<Shown> shown;
    // Weak pointers, because a closed route deletes itself a moment later; the entry then turns
    // null instead of dangling, and TearDown can delete what is left without asking which ones
    // went.
    std::vector<QPointer<ModalRoute>> routes;
    std::vector<QPointer<WithdrawalDialog>> forms;
    // Submissions still waiting for their answer past the guard's limit.
    std::vector<QCoro::Task<>> waiting;
    // Compared whole, and more than once in a list, so both the wording and the number of times it
    // was told are checked.
    static constexpr const char* kUnknown
        = "No answer came from the server, so it is not known whether this went through. Please check before trying "
          "again.";
    // Left empty, the withdrawal goes to the fake backend as a PUT. `screen()` copies it into the
    // screen's dependencies, so it must be set before the screen is built; a later change reaches
    // only later screens.
    std::function<QCoro::Task<Json>(QString, WithdrawalTexts)> send;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // The request in flight is shared by all screens and outlives each of them. One left
        // pending by an earlier test would keep the gate shut here, so it is dropped before and
        // after every test.
        quorval::WithdrawalRequest::inFlight().reset();
    }

    void TearDown() override
    {
        // Routes go first, while the provider still exists, and the provider goes before the base
        // fixture takes down the service it was built on.
        for (auto& route : routes)
            delete route.data();
        quorval::WithdrawalRequest::inFlight().reset();
        api.reset();
        BackendProviderFixture::TearDown();
    }

    // Each call signs in afresh and replaces the provider, so a reference kept from an earlier
    // call is no longer valid. Tests that loop over sessions call it at the start of each round.
    ApiProvider& signedIn()
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
        return *api;
    }

    // A withdrawal sent to a backend that never answers, each attempt
    // lasting `attemptScale` of its limit, past the guard's: its form, which
    // the guard has let go.
    WithdrawalDialog* submitToHungBackend(std::unique_ptr<WalletScreen>& wallet, double attemptScale)
    {
        signedIn();
        // Loaded before the PUT is made to hang, so the gate finds its rules ready and the only
        // thing left without an answer is the withdrawal itself.
        awaitVoid(api->loadReferralRules());
        // The scale multiplies a limit of 30 s: 0.15 gives attempts of 4.5 s and 1.0 leaves the
        // full 30 s. Both are longer than the guard's 3 s, so the guard speaks first.
        timing->scale[quorval::ApiWait::attemptLimit] = attemptScale;
        backend.script("PUT", kWallet, fakes::FakeAnswer::hang());
        // The screen is handed to the caller because it has to live on while its request hangs. It
        // is set even when no form opens and null is returned.
        wallet = screen();
        WithdrawalDialog* form = openFilledForm(*wallet);
        if (!form)
            return nullptr;
        submitPastTheLimit(*form);
        return form;
    }

    // Submits and comes back once the guard's limit has been told: the
    // submission itself waits on for its answer.
    void submitPastTheLimit(WithdrawalDialog& form)
    {
        // Counted beforehand because earlier messages may still be in `shown`; the wait ends at
        // the first error added by this submission.
        const auto before = errors().size();
        // Kept rather than awaited: awaiting it here would last until the request itself ends,
        // which is what the callers want to watch from outside.
        waiting.push_back(form.submit());
        EXPECT_TRUE(testing_support::waitUntil([&] { return errors().size() > before; }, std::chrono::seconds(10)));
    }

    // Builds a screen on the fixture's provider and current `send`. Its callbacks write into the
    // fixture's vectors, so several screens in one test share the same record of messages and
    // forms.
    std::unique_ptr<WalletScreen> screen()
    {
        WalletScreen::Dependencies deps;
        deps.api = [this] { return api.get(); };
        deps.openForm = [this](QQuickItem*, WithdrawalDialog* form) {
            // Form and route are recorded together, so after an opening `forms.back()` and
            // `routes.back()` belong to each other. Tests that clear only one of the vectors rely
            // on the ends, not on equal indexes.
            forms.emplace_back(form);
            routes.emplace_back(new ModalRoute());
            return routes.back().data();
        };
        deps.show = [this](QQuickItem* context, bool error, const QString& text) {
            shown.push_back({context != nullptr, error, text});
        };
        deps.send = send;
        return std::make_unique<WalletScreen>(deps);
    }

    // Only the errors, in the order they were shown. Comparing the whole list therefore checks the
    // number and order of the messages too, while a success message does not appear in it.
    QStringList errors() const
    {
        QStringList out;
        for (const Shown& s : shown)
            if (s.error)
                out.append(s.text);
        return out;
    }

    // The withdrawal is accepted only when `held` is released.
    void acceptLater(HeldSend& held)
    {
        held.answer = Json {{"code", 0}, {"message", "Withdrawal requested"}};
        // Holds `held` by reference, so the tests declare it before the screen, which is then
        // destroyed first.
        send = [&held](QString token, WithdrawalTexts texts) { return held.send(std::move(token), std::move(texts)); };
    }

    // A withdrawal sent and held back until `held` is released: its form.
    WithdrawalDialog* submitHeld(HeldSend& held, std::unique_ptr<WalletScreen>& wallet)
    {
        // Has to come before `screen()`, which copies `send` as it is at that moment.
        acceptLater(held);
        wallet = screen();
        WithdrawalDialog* form = openFilledForm(*wallet);
        if (form)
            submitPastTheLimit(*form);
        return form;
    }

    // Closed routes go a moment later.
    static bool closed(const QPointer<ModalRoute>& route) { return !route || !route->isOpen(); }

    int requests(const char* method, const QString& path) const { return backend.requestCount(method, path); }

    // Opens the form through the gate with the provider's available money.
    WithdrawalDialog* openForm(WalletScreen& wallet)
    {
        // The wallet is loaded first because the amount passed to the gate on the next step is
        // read from the provider, which has no balance before its first load.
        awaitVoid(wallet.reload());
        awaitVoid(wallet.openWithdrawal(api->availableBalance()));
        // Null comes back only while `forms` is empty; otherwise it is the newest form recorded.
        return forms.empty() ? nullptr : forms.back().data();
    }

    // The form opened and filled in for a withdrawal in euros.
    WithdrawalDialog* openFilledForm(WalletScreen& wallet)
    {
        WithdrawalDialog* form = openForm(wallet);
        if (form)
            fillEuro(*form);
        return form;
    }

    // These values come back in the request body under other names: the holder name as `name`, the
    // first bank field as `account` and the postal code as `post`. A change here has to be made in
    // the body the acceptance test expects.
    static void fillEuro(WithdrawalDialog& form)
    {
        form.selectCurrency(QStringLiteral("EUR"));
        form.setHolderName(QStringLiteral("Demo User"));
        form.setBank1(QStringLiteral("DE89370400440532013000"));
        form.setAddress(QStringLiteral("1 Example Way"));
        form.setCity(QStringLiteral("Berlin"));
        form.setPostal(QStringLiteral("10115"));
    }
};

} // namespace

TEST_F(WalletScreenTest, TheGateOpensAtTheMinimumAndRefusesOneCentBelow)
{
    // Amounts are in cents, so 50000 is A$500.00. A null `message` means the gate opens. The first
    // two cases stand on either side of the limit: 50000 passes because the balance may equal the
    // minimum, 49999 is refused.
    struct Case {
        const char* name;
        std::int64_t available;
        // Null removes the setting from the rules altogether, and the gate then falls back to
        // 500.00. A 0 is different: it is a minimum that was sent, and with 0 available the form
        // opens.
        Json minimum;
        const char* message;
    } cases[] = {
        {"exactly the minimum", 50000, 50000, nullptr},
        {"one cent below", 49999, 50000, "Minimum withdrawal balance: A$500.00"},
        {"no minimum sent: 500.00", 49999, nullptr, "Minimum withdrawal balance: A$500.00"},
        {"a minimum of 0 with nothing available", 0, 0, nullptr},
    };
    signedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one message or exactly one form, so what the last case left
        // has to go first.
        shown.clear();
        forms.clear();
        if (c.minimum.is_null())
            catalogue.rule.erase("min_withdraw_config");
        else
            catalogue.rule["min_withdraw_config"] = c.minimum;
        // The service keeps the first rules it read: each case reads its own.
        service().forgetRulesForTesting();
        awaitVoid(api->loadReferralRules());
        auto wallet = screen();
        // The available money is given directly, without loading the wallet, so the case alone
        // decides which side of the minimum it falls on.
        awaitVoid(wallet->openWithdrawal(c.available));
        if (c.message) {
            EXPECT_TRUE(forms.empty());
            EXPECT_EQ(errors(), QStringList {QString::fromUtf8(c.message)});
        } else {
            ASSERT_EQ(forms.size(), 1u);
            // The form takes over the whole available balance as its amount; the user does not
            // enter one.
            EXPECT_EQ(forms[0]->amount(), c.available);
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(WalletScreenTest, RulesAreLoadedAtTheTapWhenNoneAreHeld)
{
    signedIn();
    // The precondition of the test: were rules already held, the single request counted below
    // would prove nothing about the tap.
    ASSERT_TRUE(api->payoutRules().empty());
    auto wallet = screen();
    awaitVoid(wallet->openWithdrawal(82250));
    EXPECT_EQ(requests("GET", kRule), 1);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_TRUE(forms[0]->supportedCodes().contains(QStringLiteral("EUR")));
}

TEST_F(WalletScreenTest, APageLeftWhileTheRulesLoadShowsNothing)
{
    signedIn();
    auto wallet = screen();
    // Started but not awaited, so the page is disposed while the request for the rules is still
    // under way.
    auto gate = wallet->openWithdrawal(82250);
    wallet->dispose();
    awaitVoid(std::move(gate));
    // Shows that the loading did begin. The silence checked next therefore comes from the page
    // being gone, not from a gate that never ran.
    EXPECT_EQ(requests("GET", kRule), 1);
    EXPECT_TRUE(forms.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(WalletScreenTest, SignedOutTheGateAsksForASignIn)
{
    service().setSessionForTesting(std::nullopt, std::nullopt);
    // Built by hand because `signedIn()` would open the very session this test has to do without.
    api = std::make_unique<ApiProvider>(service());
    auto wallet = screen();
    awaitVoid(wallet->openWithdrawal(82250));
    EXPECT_TRUE(forms.empty());
    EXPECT_EQ(errors(), QStringList {QStringLiteral("Please login to continue")});
}

TEST_F(WalletScreenTest, TheFiguresAndTransactionsAsThePageShowsThem)
{
    // Holds the clock still, since the subtitle "4 days ago" is worked out from the present time
    // and could change during the run.
    const FixedNow now(quorval::currentTime());
    signedIn();
    auto wallet = screen();
    awaitVoid(wallet->reload());
    EXPECT_EQ(wallet->walletId(), QStringLiteral("w-1001"));
    // The three figures belong together: A$42.00 still clearing and A$822.50 available make the
    // balance of A$864.50.
    EXPECT_EQ(wallet->balanceText(), QStringLiteral("A$864.50"));
    EXPECT_EQ(wallet->clearingText(), QStringLiteral("A$42.00"));
    EXPECT_EQ(wallet->availableText(), QStringLiteral("A$822.50"));
    EXPECT_TRUE(wallet->showBreakdown());
    const QVariantList rows = testing_support::rowsOf(wallet->transactions());
    ASSERT_EQ(rows.size(), 7);
    // Newest first, as the backend sends them.
    EXPECT_EQ(rows[0].toMap().value("title").toString(), QStringLiteral("Deposit"));
    EXPECT_EQ(rows[0].toMap().value("amount").toString(), QStringLiteral("+A$20.00"));
    EXPECT_EQ(rows[0].toMap().value("subtitle").toString(), QStringLiteral("4 days ago"));
    EXPECT_EQ(rows[1].toMap().value("amount").toString(), QStringLiteral("-A$1.50"));
    wallet->setFilter(QStringLiteral("debit"));
    EXPECT_EQ(wallet->transactions()->rowCount(), 2);
    // The index counts rows of the filtered list: row 0 is now the debit that stood at row 1
    // before the filter. Its details give the amount without the sign the list puts in front.
    const QVariantMap details = wallet->details(0);
    EXPECT_EQ(details.value("reason").toString(), QStringLiteral("Referral Reward Reversed"));
    EXPECT_EQ(details.value("amount").toString(), QStringLiteral("A$1.50"));
    EXPECT_EQ(details.value("status").toString(), QStringLiteral("Completed"));
    EXPECT_EQ(details.value("accent").value<QColor>(), quorval::wallet::kDebitColor);

    // Nothing clearing hides the breakdown.
    catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->clearingBalance = 0;
    awaitVoid(wallet->reload());
    EXPECT_FALSE(wallet->showBreakdown());
}

// The backend forgets the session and the user closes the sign-in dialog
// with Skip: the page shows no figure it did not load in this session, and
// a withdrawal, at the button or from a filled form, offers the sign-in
// again instead of a gate on figures nobody loaded, and sends nothing.
TEST_F(WalletScreenTest, AfterASkippedSignInTheWalletShowsNoOldFigureAndAWithdrawalAsksForTheSession)
{
    struct Case {
        const char* name;
        bool formOpen; // loaded and the form filled before the refusal
    };
    const Case cases[] = {{"at the withdraw button", false}, {"from a filled form", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int dialogs = 0;
        // The hook stands in for the sign-in dialog and closes at once, as Skip would: it counts
        // the request and starts no new session.
        ApiService::setSessionHook([&dialogs] { ++dialogs; });
        shown.clear();
        forms.clear();
        signedIn();
        awaitVoid(api->loadReferralRules());
        auto wallet = screen();
        // Before this session's wallet answer the balance is not known.
        EXPECT_FALSE(wallet->balanceKnown());
        EXPECT_EQ(wallet->balanceText(), QStringLiteral("\u2014"));
        WithdrawalDialog* form = c.formOpen ? openForm(*wallet) : nullptr;
        if (c.formOpen) {
            ASSERT_NE(form, nullptr);
            fillEuro(*form);
        }

        restartWithoutSessions();
        // The first call to meet the lost session. It brings up dialog number one; the withdrawal
        // below is to bring up the second, so the reload between them may not ask on its own.
        awaitVoid(api->refreshMembership());
        ASSERT_EQ(dialogs, 1);
        EXPECT_TRUE(api->isSessionRefused());
        awaitVoid(wallet->reload());
        if (c.formOpen) {
            // What this session loaded stays.
            EXPECT_EQ(wallet->balanceText(), QStringLiteral("A$864.50"));
            awaitVoid(form->submit());
            // The form stays open with its entries, so the user can send it again after signing
            // in.
            EXPECT_TRUE(routes.back()->isOpen());
        } else {
            EXPECT_FALSE(wallet->balanceKnown());
            EXPECT_EQ(wallet->balanceText(), QStringLiteral("\u2014"));
            EXPECT_FALSE(wallet->showBreakdown());
            awaitVoid(wallet->openWithdrawal(api->availableBalance()));
            EXPECT_TRUE(forms.empty());
        }
        EXPECT_EQ(dialogs, 2);
        EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
        EXPECT_EQ(requests("PUT", kWallet), 0);
        // The hook is static and refers to this round's `dialogs`, so it is taken away before that
        // counter goes out of scope.
        ApiService::setSessionHook({});
        for (auto& route : routes)
            delete route.data();
        routes.clear();
    }
}

// The list as the page feeds it tells its views only what each step
// changed: a reload that changes nothing, or a change elsewhere in the
// provider, tells them nothing at all, and nothing is ever a reset.
TEST_F(WalletScreenTest, TheTransactionListTellsItsViewsOnlyWhatChanged)
{
    const FixedNow now(quorval::currentTime());
    signedIn();
    auto wallet = screen();
    // Attached while the list is still empty, so the first filling is checked as well. In Fatal
    // mode a model that breaks the rules of its signals ends the run on the spot.
    QAbstractItemModelTester tester(wallet->transactions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    awaitVoid(wallet->reload());
    ASSERT_EQ(wallet->transactions()->rowCount(), 7);
    fakes::CatalogueAccount& demo = *catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
    const auto reload = [&] { awaitVoid(wallet->reload()); };

    // The cases run in order and each starts from the rows the last one left: 7, then 8 with the
    // new transaction, 2 under the filter and 8 again. The numbers are announcements, not rows,
    // since neighbouring rows go in one.
    struct Case {
        const char* what;
        std::function<void()> act;
        int inserts, removals, changes, rows;
    };
    const Case cases[] = {
        {"a reload that changes nothing", reload, 0, 0, 0, 7},
        {"another part of the provider changes", [&] { awaitVoid(api->loadBonuses()); }, 0, 0, 0, 7},
        {"the same filter again", [&] { wallet->setFilter(QStringLiteral("all")); }, 0, 0, 0, 7},
        {"one amount changed",
            [&] {
                // The backend's store runs oldest first and the page newest first. Entry 3 of 7 is
                // row 3 on the page, and the transaction added next pushes it to row 4, where it
                // is checked after the loop.
                demo.transactions[3]["amount"] = 950;
                reload();
            },
            0, 0, 1, 7},
        {"a new transaction on top",
            [&] {
                // Appended at the end of the store, which is the top of the page. It shares its
                // time with the entry that was newest until now.
                demo.transactions.push_back(Json {{"id", "t-7008"}, {"type", "credit"}, {"reason", "deposit"},
                    {"amount", 500}, {"status", "completed"}, {"created_at", demo.transactions[6]["created_at"]}});
                reload();
            },
            1, 0, 0, 8},
        // Newest first, the expenses stand third and sixth.
        {"only the expenses", [&] { wallet->setFilter(QStringLiteral("debit")); }, 0, 3, 0, 2},
        {"all again", [&] { wallet->setFilter(QStringLiteral("all")); }, 3, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case so that its counts start at zero and cover only that step. With
        // the filter on expenses, rows 2 and 5 stay and six others go in three runs, hence 3
        // removals.
        testing_support::ModelAnnouncements told(wallet->transactions());
        c.act();
        EXPECT_EQ(told.inserts(), c.inserts);
        EXPECT_EQ(told.removals(), c.removals);
        EXPECT_EQ(told.changes(), c.changes);
        EXPECT_EQ(told.moves() + told.resets(), 0);
        EXPECT_EQ(wallet->transactions()->rowCount(), c.rows);
    }
    const QVariantList rows = testing_support::rowsOf(wallet->transactions());
    EXPECT_EQ(rows[0].toMap().value("amount").toString(), QStringLiteral("+A$5.00"));
    EXPECT_EQ(rows[4].toMap().value("amount").toString(), QStringLiteral("+A$9.50"));
    // A tapped row's details are those of the record it shows.
    EXPECT_EQ(wallet->details(4).value("amount").toString(), QStringLiteral("A$9.50"));

    // A page gone takes no more changes.
    wallet->dispose();
    testing_support::ModelAnnouncements told(wallet->transactions());
    // The wallet is loaded through the provider, not the page, so the data does change; a disposed
    // page must no longer pass that on to its list.
    demo.transactions[0]["amount"] = 1;
    awaitVoid(api->loadWallet());
    EXPECT_EQ(told.total(), 0);
}

// A purchase is titled with the catalogue's plan name of its product, in
// the page's language: the same name the shop gives the plan.
TEST_F(WalletScreenTest, APurchaseNamesItsPlanAsTheCatalogueDoes)
{
    signedIn();
    // The plan's name comes from the catalogue of products, so that has to be loaded before the
    // transactions are titled.
    awaitVoid(api->loadShop());
    auto wallet = screen();
    awaitVoid(wallet->reload());
    wallet->setFilter(QStringLiteral("debit"));
    const QVariantList rows = testing_support::rowsOf(wallet->transactions());
    ASSERT_EQ(rows.size(), 2);
    const QString expected = english().purchase() + QStringLiteral(": ")
        + quorval::ProductHelper::getProductName(english(), QStringLiteral("Quarterly"));
    EXPECT_EQ(rows[1].toMap().value("title").toString(), expected);
    // Pins the helper's result to a known text. Without it the check above would still pass if the
    // page and the helper were wrong in the same way.
    EXPECT_EQ(expected, QStringLiteral("Purchase: ") + english().quarterlyPackage());
    EXPECT_EQ(wallet->details(1).value("description").toString(), expected);
}

TEST_F(WalletScreenTest, AnAcceptedWithdrawalClosesTheFormAndReloadsTheWallet)
{
    signedIn();
    auto wallet = screen();
    awaitVoid(wallet->reload());
    const std::int64_t availableBefore = api->availableBalance();
    WithdrawalDialog* form = openFilledForm(*wallet);
    ASSERT_NE(form, nullptr);
    // Taken after the form was opened, because opening it loads the wallet too. Any GET beyond
    // this number comes from the acceptance.
    const int walletLoads = requests("GET", kWallet);
    awaitVoid(form->submit());

    const auto puts = backend.requestsTo("PUT", kWallet);
    ASSERT_EQ(puts.size(), 1);
    // Compared byte by byte, so the order of the fields counts as well as their names and values.
    EXPECT_EQ(puts[0].body,
        QByteArray(R"({"name":"Demo User","account":"DE89370400440532013000",)"
                   R"("address":"1 Example Way","city":"Berlin","post":"10115",)"
                   R"("target_currency":"EUR"})"));
    EXPECT_TRUE(closed(routes[0]));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].error);
    EXPECT_EQ(shown[0].text, QStringLiteral("Withdrawal request submitted successfully"));
    // The reload goes on after `submit` has returned. Waiting for the provider to finish loading
    // as well keeps the figures below from being read halfway through.
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return requests("GET", kWallet) > walletLoads && !api->isLoading(); }));
    EXPECT_LT(api->availableBalance(), availableBefore);
    ASSERT_FALSE(api->transactions().empty());
    EXPECT_EQ(api->transactions()[0].value("reason", ""), "withdrawal");
    EXPECT_FALSE(wallet->withdrawalPending());
}

TEST_F(WalletScreenTest, TheBodyCarriesTheSixTextsByNameAndNoAmount)
{
    signedIn();
    auto wallet = screen();
    routes.emplace_back(new ModalRoute());
    // Goes straight to the submission, past gate and form. The six texts are all different, so two
    // fields swapped on their way into the body would show.
    awaitVoid(wallet->submitWithdrawal(
        routes.back(), WithdrawalTexts {"the name", "the account", "the address", "the city", "the post", "AUD"}));
    const auto puts = backend.requestsTo("PUT", kWallet);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].body,
        QByteArray(R"({"name":"the name","account":"the account","address":"the address",)"
                   R"("city":"the city","post":"the post","target_currency":"AUD"})"));
}

TEST_F(WalletScreenTest, ARefusalKeepsTheFormWithItsEntriesAndShowsTheBackendsMessage)
{
    struct Case {
        const char* name;
        // The HTTP status stays 200 and the refusal is in the `code` of the body. An empty
        // `message` there is replaced by the page's own "Withdrawal failed".
        QByteArray answer;
        const char* message;
    } cases[] = {
        {"with a message", R"({"code":400,"message":"Account closed at the bank","data":null})",
            "Account closed at the bank"},
        {"without one", R"({"code":400,"message":"","data":null})", "Withdrawal failed"},
    };
    signedIn();
    awaitVoid(api->loadReferralRules());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        backend.script("PUT", kWallet, fakes::FakeAnswer::raw(200, c.answer));
        auto wallet = screen();
        WithdrawalDialog* form = openFilledForm(*wallet);
        ASSERT_NE(form, nullptr);
        awaitVoid(form->submit());
        EXPECT_TRUE(routes.back()->isOpen());
        EXPECT_EQ(errors(), QStringList {QString::fromUtf8(c.message)});
        EXPECT_TRUE(shown.back().onView);
        EXPECT_EQ(form->bank1(), QStringLiteral("DE89370400440532013000"));
        EXPECT_EQ(form->city(), QStringLiteral("Berlin"));
        EXPECT_FALSE(form->busy());
        backend.clearScripts();
        routes.back()->close();
    }
}

TEST_F(WalletScreenTest, AtTheLimitTheOutcomeIsNotKnownAndAPressSendsNothingAndSaysSo)
{
    // One attempt outlasts the guard: the page says the outcome is not
    // known, and neither it nor the request gives up.
    std::unique_ptr<WalletScreen> wallet;
    // With 30 s for the attempt and the guard's limit at 3 s, the PUT is still open during the
    // checks that follow.
    WithdrawalDialog* form = submitToHungBackend(wallet, 1.0);
    ASSERT_NE(form, nullptr);
    const QString unknown = QString::fromLatin1(kUnknown);
    EXPECT_EQ(errors(), QStringList {unknown});
    EXPECT_TRUE(routes[0]->isOpen());
    // The backend may still carry it out: the form stays busy, a press
    // sends nothing and says why, and the gate opens no new form.
    EXPECT_TRUE(wallet->withdrawalPending());
    EXPECT_TRUE(form->busy());
    // Presses again on the same screen while the first request is out. It adds the same message
    // once more and, as the count at the end shows, no second PUT.
    awaitVoid(wallet->submitWithdrawal(routes[0], form->composedTexts()));
    EXPECT_EQ(errors(), (QStringList {unknown, unknown}));
    routes[0]->close();
    awaitVoid(wallet->openWithdrawal(api->availableBalance()));
    EXPECT_EQ(errors(), (QStringList {unknown, unknown, unknown}));
    // A new screen knows of the pending withdrawal although it sent none: the request in flight is
    // shared, so leaving the page and coming back does not open the gate.
    auto reopened = screen();
    EXPECT_TRUE(reopened->withdrawalPending());
    awaitVoid(reopened->openWithdrawal(api->availableBalance()));
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_EQ(requests("PUT", kWallet), 1);
}

// A backend that never answers is told once, at the guard's limit: the
// request's own end without an answer later adds no second message.
TEST_F(WalletScreenTest, AHungRequestIsToldOnceWhenItEndsLaterWithoutAnAnswer)
{
    // The attempt's 4.5 s outlast the guard's 3 s.
    std::unique_ptr<WalletScreen> wallet;
    WithdrawalDialog* form = submitToHungBackend(wallet, 0.15);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(errors(), QStringList {QString::fromLatin1(kUnknown)});
    EXPECT_TRUE(form->busy());
    // About 1.5 s remain between the guard's limit and the end of the attempt; the 20 s only bound
    // the wait on a slow machine.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !wallet->withdrawalPending(); }, 20s));
    // Gives a second message the time to arrive, so that the unchanged list below means none was
    // sent.
    testing_support::spin(100ms);
    EXPECT_EQ(errors(), QStringList {QString::fromLatin1(kUnknown)});
    EXPECT_TRUE(routes[0]->isOpen());
    // Once the request has ended, the form is free again and still open, so the user can try anew.
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(requests("PUT", kWallet), 1);
}

TEST_F(WalletScreenTest, ALateAcceptanceClosesTheFormAndReloads)
{
    struct Case {
        const char* name;
        bool dismissFirst;
    } cases[] = {{"form still open", false}, {"form dismissed meanwhile", true}};
    signedIn();
    awaitVoid(api->loadReferralRules());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // Declared before the screen so that it is destroyed after it: the screen's `send` refers
        // to it.
        HeldSend held;
        std::unique_ptr<WalletScreen> wallet;
        WithdrawalDialog* form = submitHeld(held, wallet);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(errors(), QStringList {QString::fromLatin1(kUnknown)});
        QPointer<ModalRoute> route = routes.back();
        // In the second case the route is already gone when the answer comes, and the acceptance
        // must still be told and the wallet still reloaded.
        if (c.dismissFirst)
            route->dismiss();
        const int walletLoads = requests("GET", kWallet);
        Q_EMIT held.release();
        EXPECT_TRUE(testing_support::waitUntil([&] { return !wallet->withdrawalPending(); }));
        EXPECT_TRUE(closed(route));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, QStringLiteral("Withdrawal request submitted successfully"));
        // Unlike a refusal, which is shown on the page's view, the late success comes without a
        // context item.
        EXPECT_FALSE(shown.back().onView);
        EXPECT_TRUE(testing_support::waitUntil([&] { return requests("GET", kWallet) > walletLoads; }));
        EXPECT_EQ(held.calls, 1);
        // The withdrawal went through the replaced `send`, so nothing of it may reach the fake
        // backend.
        EXPECT_EQ(requests("PUT", kWallet), 0);
        awaitVoid(wallet->reload());
    }
}

// The page is gone when the acceptance lands: it is told on the root view,
// in the language the user reads.
TEST_F(WalletScreenTest, ALateAcceptanceAfterThePageIsGoneIsToldInTheUsersLanguage)
{
    signedIn();
    awaitVoid(api->loadReferralRules());
    quorval::LocalizationScope scope;
    scope.setLocaleName(QStringLiteral("de"));
    quorval::MessengerHost messenger(&scope);
    // With its own page gone, the message has no view to appear on; this root host is where it is
    // expected to land.
    messenger.setRoot(true);
    HeldSend held;
    std::unique_ptr<WalletScreen> wallet;
    WithdrawalDialog* form = submitHeld(held, wallet);
    ASSERT_NE(form, nullptr);
    ASSERT_FALSE(shown.empty());
    // The page is disposed and destroyed while the send is still waiting, so the rest of the
    // submission has to manage without its screen.
    wallet->dispose();
    wallet.reset();
    Q_EMIT held.release();
    ASSERT_TRUE(testing_support::waitUntil([&] { return messenger.snackBarShown(); }));
    const auto german = quorval::AppLocalizations::forLocale(quorval::AppLocale("de"));
    EXPECT_EQ(messenger.snackBar().message, german->withdrawalRequestSubmitted());
    // Makes the check above mean something: if the German text were the same as the English one,
    // it would not show which language was used.
    EXPECT_NE(german->withdrawalRequestSubmitted(), QStringLiteral("Withdrawal request submitted successfully"));
}

TEST_F(WalletScreenTest, WithoutATokenNothingIsSent)
{
    signedIn();
    awaitVoid(api->loadReferralRules());
    auto wallet = screen();
    WithdrawalDialog* form = openFilledForm(*wallet);
    ASSERT_NE(form, nullptr);
    // The session ends only after the form is filled. Ended earlier, the gate would refuse first
    // and the submission would not be tested.
    service().setSessionForTesting(std::nullopt, std::nullopt);
    awaitVoid(form->submit());
    EXPECT_EQ(errors(), QStringList {QStringLiteral("Please login to continue")});
    EXPECT_EQ(requests("PUT", kWallet), 0);
    EXPECT_TRUE(routes[0]->isOpen());
}

// A withdrawal on its way when its session ends: its answer is told to
// nobody, no refusal asks anyone to sign in, and the shared client keeps
// no token of the ended session.
TEST_F(WalletScreenTest, AWithdrawalOfAnEndedSessionIsToldToNobody)
{
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
    };
    const Case cases[] = {
        {"accepted", fakes::FakeAnswer::success(nullptr, "Withdrawal requested")},
        {"refused", fakes::FakeAnswer::envelope(401, "Unauthorized")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signedIn();
        awaitVoid(api->loadReferralRules());
        int hookCalls = 0;
        ApiService::setSessionHook([&hookCalls] { ++hookCalls; });
        shown.clear();
        auto wallet = screen();
        WithdrawalDialog* form = openFilledForm(*wallet);
        ASSERT_NE(form, nullptr);
        backend.scriptOnce("PUT", kWallet, c.answer);
        // Keeps the answer back after the request has arrived, so the session can be ended between
        // the two.
        backend.hold("PUT", kWallet);
        auto submitting = form->submit();
        // The logout must not come before the request is at the backend; otherwise the submission
        // would stop for want of a token and no answer would be left to arrive late.
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        const Json signedOut = await(service().logout(true));
        EXPECT_EQ(signedOut.value("code", -1), 0);
        backend.release();
        awaitVoid(std::move(submitting));
        EXPECT_TRUE(testing_support::waitUntil([&] { return !wallet->withdrawalPending(); }));
        testing_support::spin(100ms);
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown.back().text.toStdString());
        // A 401 normally leads to a sign-in, but this one belongs to a session the user has
        // already ended, so no one is asked.
        EXPECT_EQ(hookCalls, 0);
        EXPECT_FALSE(quorval::ApiClient::instance().token().has_value());
        EXPECT_EQ(requests("PUT", kWallet), 1);
        // The next case expects a count of one PUT again, so the requests of this one are
        // forgotten.
        backend.clearRequests();
        forms.clear();
    }
}

#include "wallet_screen_test.moc"

TEST_F(WalletScreenTest, AWithdrawalThatCannotGoThroughSaysWhyInWords)
{
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString expected;
        // How often the session hook is to be called: a backend that cannot be reached says
        // nothing about the session, while one that no longer knows it is reported once.
        int sessionReports;
    };
    const auto english = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    const Case cases[] = {
        {"backend stopped", [this] { stopBackend(); },
            english->serverUnreachableContact(quorval::supportContactAddress()), 0},
        {"backend restarted without the session", [this] { restartWithoutSessions(); },
            english->sessionExpiredMessage(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reports = 0;
        ApiService::setSessionHook([&reports] { ++reports; });
        shown.clear();
        signedIn();
        awaitVoid(api->loadReferralRules());
        auto wallet = screen();
        WithdrawalDialog* form = openFilledForm(*wallet);
        ASSERT_NE(form, nullptr);
        // Broken only now, because loading the rules and opening the form both need a backend that
        // still answers and knows the session.
        c.breakIt();
        awaitVoid(form->submit());
        EXPECT_EQ(errors(), QStringList {c.expected});
        EXPECT_EQ(reports, c.sessionReports);
        EXPECT_TRUE(routes.back()->isOpen());
        routes.back()->close();
        ApiService::setSessionHook({});
        // The first case leaves the backend stopped, and the next one has to sign in to it.
        if (!backend.isListening())
            startBackend();
    }
}
