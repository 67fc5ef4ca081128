// What the provider holds for an account belongs to its session: each piece
// of it, held by one session that then ends one of five ways, is gone for
// the next before that one's own loads answer; the silent guest account is
// made once however many ask; and a sign-in made while a sign-out still
// removes the stored session keeps its own.

#include "account_test_support.h"

using namespace provider_testing;

namespace {

enum class Change { signOut, deletion, refusedToken, signInOverAGuest, signInAsAnother };

struct ChangeCase {
    const char* name;
    Change change;
    // The account that holds the data first; none: a silent guest.
    const char* email;
    const char* password;
};

const ChangeCase kChanges[] = {
    {"sign-out", Change::signOut, FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword},
    {"deletion", Change::deletion, "lee@quorval.test", "lee-pass-1"},
    {"refused token", Change::refusedToken, FakeCatalogue::kDemoEmail, FakeCatalogue::kDemoPassword},
    {"sign-in over a guest", Change::signInOverAGuest, nullptr, nullptr},
    {"sign-in as another account", Change::signInAsAnother, "noor@quorval.test", "noor-pass-1"},
};

// One piece of account state, and whether the provider (or the settings
// store's copy the screens show) holds any of it.
struct Piece {
    const char* name;
    std::function<bool(const ApiProvider&, const quorval::SettingsProvider&)> held;
    // Filled again by the next account's own sign-in loads.
    bool reloadedBySignIn = false;
    // Kept by the settings store, cleared once the change has run.
    bool stored = false;
};

const Piece kPieces[] = {
    {"referral code and figures",
        [](const ApiProvider& api, const auto&) {
            return !api.loadedReferralCode().isEmpty() || api.totalReferrals() != 0 || api.totalEarned() != 0
                || !api.referralStats().empty();
        }},
    {"downline", [](const ApiProvider& api, const auto&) { return !api.downlineData().empty(); }},
    {"commissions",
        [](const ApiProvider& api, const auto&) {
            return !api.commissionStats().empty() || !api.commissionHistory().empty();
        }},
    {"transactions", [](const ApiProvider& api, const auto&) { return !api.transactions().empty(); }},
    {"bonuses", [](const ApiProvider& api, const auto&) { return !api.bonuses().empty(); }, true},
    {"notices",
        [](const ApiProvider& api, const auto&) { return !api.notices().empty() || api.unreadNoticeCount() != 0; },
        true},
    {"wallet figures",
        [](const ApiProvider& api, const auto&) {
            return api.walletFiguresKnown() || !api.walletId().isEmpty() || api.clearingBalance() != 0
                || api.availableBalance() != 0;
        }},
    {"tickets",
        [](const ApiProvider&, const quorval::SettingsProvider& settings) {
            const auto& cached = settings.cachedSupportTickets();
            return cached && cached->is_array() && !cached->empty();
        },
        false, true},
};

class SessionChangeTest : public AccountFixture {
protected:
    // The account gets a wallet, transactions, commissions, a referral code
    // and a ticket of its own.
    void giveData(std::int64_t accountId)
    {
        fakes::CatalogueAccount* owner = catalogue.account(accountId);
        ASSERT_NE(owner, nullptr);
        const fakes::CatalogueAccount demo = *catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
        if (owner->referralCode.empty())
            owner->referralCode = "FIRST" + std::to_string(accountId);
        if (owner->walletId.empty())
            owner->walletId = "wallet-" + std::to_string(accountId);
        owner->balance = 4200;
        owner->clearingBalance = 200;
        owner->commissions = demo.commissions;
        owner->transactions = demo.transactions;
        catalogue.tickets.push_back(Json {{"id", 8000 + accountId}, {"user_id", std::to_string(accountId)},
            {"subject", "Only this account's ticket"}, {"content", "Written by the first session."}, {"status", "open"},
            {"responses", Json::array()}, {"created_at", "2026-02-27T10:00:00Z"},
            {"updated_at", "2026-02-27T10:00:00Z"}});
    }

    std::int64_t currentAccountId()
    {
        const fakes::CatalogueAccount* owner
            = catalogue.accountForToken(service().token().value_or(QString()).toStdString());
        return owner ? owner->id : 0;
    }

    // Every piece loaded as the screens load them.
    void loadEverything()
    {
        service().clearDataCaches();
        awaitVoid(api->loadReferralCode());
        awaitVoid(api->loadReferralStats());
        awaitVoid(api->loadDownline());
        awaitVoid(api->loadCommissionData(true));
        awaitVoid(api->loadWallet());
        awaitVoid(api->loadBonuses());
        EXPECT_TRUE(await(api->loadNotices()));
        const ApiProvider::TicketLoad tickets = await(api->loadSupportTickets());
        ASSERT_TRUE(tickets.loaded);
        Json list = Json::array();
        for (const Json& ticket : tickets.tickets)
            list.push_back(ticket);
        const auto cached = testing_support::runTask(settings->cacheSupportTickets(list));
        ASSERT_TRUE(cached && cached->isOk());
    }

    void changeSession(const ChangeCase& c)
    {
        switch (c.change) {
        case Change::signOut:
            await(api->logout(false));
            break;
        case Change::deletion:
            EXPECT_TRUE(await(api->confirmAccountDeletion(QString::fromLatin1(FakeCatalogue::kVerificationCode),
                                  QString::fromLatin1(c.password)),
                std::chrono::seconds(20)));
            break;
        case Change::refusedToken:
            catalogue.forgetSessions();
            EXPECT_FALSE(await(api->checkAuth(false)));
            break;
        case Change::signInOverAGuest:
        case Change::signInAsAnother:
            EXPECT_TRUE(loginDemo());
            break;
        }
    }
};

} // namespace

// Each piece × each way the session changes: at the first user event of what
// comes next (before any of its loads) the provider shows nothing of the
// first session, and once the change has run neither it nor the settings
// store does, bar what the next account's own sign-in loaded.
TEST_F(SessionChangeTest, NothingOfAnEndedSessionIsShownToTheNext)
{
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.name);
        if (c.email) {
            ASSERT_TRUE(login(QString::fromLatin1(c.email), QString::fromLatin1(c.password)));
        } else {
            ASSERT_TRUE(await(api->bootstrapGuestSilently(), std::chrono::seconds(20)));
            ASSERT_TRUE(api->isGuest());
        }
        giveData(currentAccountId());
        settle();
        loadEverything();
        for (const Piece& piece : kPieces)
            ASSERT_TRUE(piece.held(*api, *settings)) << piece.name << " was never held";

        std::vector<std::string> shownAtTheNextUser;
        bool seen = false;
        const QMetaObject::Connection users
            = QObject::connect(&service(), &ApiService::userChanged, [&](const std::optional<Json>&) {
                  if (seen)
                      return;
                  seen = true;
                  for (const Piece& piece : kPieces)
                      if (!piece.stored && piece.held(*api, *settings))
                          shownAtTheNextUser.push_back(piece.name);
              });
        changeSession(c);
        QObject::disconnect(users);
        settle();

        EXPECT_TRUE(seen);
        EXPECT_TRUE(shownAtTheNextUser.empty())
            << "shown to the next user: " << testing::PrintToString(shownAtTheNextUser);
        const bool signedIn = c.change == Change::signInOverAGuest || c.change == Change::signInAsAnother;
        EXPECT_EQ(api->isLoggedIn(), signedIn);
        for (const Piece& piece : kPieces) {
            if (!(signedIn && piece.reloadedBySignIn) && !piece.stored) {
                EXPECT_FALSE(piece.held(*api, *settings)) << piece.name << " outlived the session";
            }
        }
        // The settings store keeps a refused account's copies for that
        // account; the next one to sign in is shown none of them.
        if (c.change == Change::refusedToken) {
            ASSERT_TRUE(login(QStringLiteral("noor@quorval.test"), QStringLiteral("noor-pass-1")));
        }
        for (const Piece& piece : kPieces) {
            if (piece.stored) {
                EXPECT_FALSE(piece.held(*api, *settings)) << piece.name << " outlived the session";
            }
        }
        await(api->logout(true));
        settle();
    }
}

// The landing and the backend's own retry both find nobody signed in after
// a slow start: one guest account is made for the device, not two.
TEST_F(SessionChangeTest, TwoGuestBootstrapsAtOnceRegisterOneGuest)
{
    backend.hold("POST", QStringLiteral("/v1/auth/register"));
    auto first = api->bootstrapGuestSilently();
    auto second = api->bootstrapGuestSilently();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() >= 1; }));
    backend.release();
    EXPECT_TRUE(await(std::move(first), std::chrono::seconds(20)));
    EXPECT_TRUE(await(std::move(second), std::chrono::seconds(20)));
    settle();
    EXPECT_EQ(requests("POST", "/v1/auth/register"), 1);
    EXPECT_TRUE(api->isGuest());
}

// A local sign-out (the session dialog's) and an expired token both wait
// for the credential store to remove the stored token; the user signs in as
// another account meanwhile. That account stays signed in with its data and
// its stored session.
TEST_F(SessionChangeTest, ASignInWhileTheEndedSessionIsRemovedKeepsItsOwn)
{
    const std::pair<const char*, std::function<QCoro::Task<>(ApiProvider&)>> ends[] = {
        {"local sign-out", [](ApiProvider& api) -> QCoro::Task<> { co_await api.logout(true); }},
        {"expired token",
            [this](ApiProvider& api) -> QCoro::Task<> {
                catalogue.forgetSessions();
                co_await api.checkAuth(false);
            }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(login(QStringLiteral("noor@quorval.test"), QStringLiteral("noor-pass-1")));
        settle();
        base.credentials().holdRemovals();
        auto ending = end(*api);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !api->isLoggedIn(); }));

        ASSERT_TRUE(loginDemo());
        awaitVoid(api->loadDevices());
        awaitVoid(api->loadWallet());
        const std::vector<Json> devices = api->devices();
        const QString walletId = api->walletId();
        ASSERT_FALSE(devices.empty());
        ASSERT_FALSE(walletId.isEmpty());
        const std::optional<QString> token = service().token();

        base.credentials().release();
        awaitVoid(std::move(ending));
        settle();
        EXPECT_TRUE(api->isLoggedIn());
        EXPECT_EQ(api->email(), QString::fromLatin1(FakeCatalogue::kDemoEmail));
        EXPECT_EQ(service().token(), token);
        EXPECT_EQ(api->devices(), devices);
        EXPECT_EQ(api->walletId(), walletId);
        EXPECT_EQ(stored(ApiService::kTokenKey), token);
        EXPECT_EQ(base.credentials().entries.value(ApiService::kTokenKey), token.value_or(QString()));
        EXPECT_TRUE(stored(ApiService::kCurrentUserKey).has_value());
        await(api->logout(true));
        settle();
    }
}
