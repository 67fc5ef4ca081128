// Answers that arrive after the session that asked for them ended: held at
// the fake until after a sign-out (or another account's sign-in), then let
// go. None may reach the next session's lists, caches or stored keys.

#include "account_test_support.h"

using namespace provider_testing;

namespace {

class ApiProviderLateAnswersTest : public AccountFixture {
protected:
    // The account's data loads, each held at the fake once it is sent.
    std::vector<QCoro::Task<>> startHeldLoads()
    {
        // The sign-in's own loads are fresh for 300 s: these ask again.
        service().clearDataCaches();
        for (const auto& [method, path] : held)
            backend.hold(method, QString::fromLatin1(path));
        std::vector<QCoro::Task<>> loads;
        loads.push_back(api->loadOrders());
        loads.push_back(api->loadDevices());
        loads.push_back(api->loadReferralCode());
        loads.push_back(api->loadWallet());
        loads.push_back(
            [](ApiService& service) -> QCoro::Task<> { co_await service.loadAuthenticatedData(false); }(service()));
        return loads;
    }
    void finish(std::vector<QCoro::Task<>>& loads)
    {
        for (QCoro::Task<>& load : loads)
            awaitVoid(std::move(load));
    }
    void expectNothingOfTheFirstAccount()
    {
        EXPECT_TRUE(service().orders().empty());
        EXPECT_TRUE(service().devices().empty());
        EXPECT_TRUE(api->orders().empty());
        EXPECT_TRUE(api->devices().empty());
        EXPECT_TRUE(api->loadedReferralCode().isEmpty());
        EXPECT_TRUE(api->walletId().isEmpty());
        EXPECT_EQ(api->balance(), 0);
        EXPECT_FALSE(service().membershipResult().has_value());
        EXPECT_FALSE(service().bonusStatus().has_value());
        EXPECT_FALSE(service().isRecentlyFetched());
        EXPECT_FALSE(stored(ApiService::kDevicesKey).has_value());
        EXPECT_FALSE(stored(ApiService::kBonusStatusKey).has_value());
        EXPECT_TRUE(api->lastError().isEmpty()) << api->lastError().toStdString();
    }

    const std::vector<std::pair<QByteArray, const char*>> held = {{"GET", "/v1/order"}, {"POST", "/v1/device"},
        {"GET", "/v1/affiliate"}, {"GET", "/v1/wallet"}, {"GET", "/v1/member"}, {"GET", "/v1/bonus"}};
};

} // namespace

TEST_F(ApiProviderLateAnswersTest, AnswersHeldPastASignOutReachNobody)
{
    for (const bool localOnly : {true, false}) {
        SCOPED_TRACE(localOnly ? "local sign-out" : "sign-out with revoke");
        ASSERT_TRUE(loginDemo());
        settle();
        backend.clearRequests();
        std::vector<QCoro::Task<>> loads = startHeldLoads();
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return backend.heldCount() >= int(held.size()); }, std::chrono::seconds(10)));

        await(api->logout(localOnly));
        backend.release();
        finish(loads);
        settle();
        expectNothingOfTheFirstAccount();
    }
}

TEST_F(ApiProviderLateAnswersTest, TheNextAccountIsShownOnlyItsOwnData)
{
    ASSERT_TRUE(loginDemo());
    settle();
    std::vector<QCoro::Task<>> loads = startHeldLoads();
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return backend.heldCount() >= int(held.size()); }, std::chrono::seconds(10)));
    await(api->logout(true));
    backend.release();
    finish(loads);
    settle();

    backend.clearRequests();
    ASSERT_TRUE(login(QStringLiteral("noor@quorval.test"), QStringLiteral("noor-pass-1")));
    settle();
    // Noor's own membership was asked for, not the demo account's taken from
    // the cache.
    EXPECT_GE(requests("GET", "/v1/member"), 1);
    EXPECT_TRUE(api->devices().empty());
    awaitVoid(api->loadDevices());
    ASSERT_EQ(api->devices().size(), 1u);
    EXPECT_EQ(api->devices()[0].value("user_id", ""), "1004");
}

// The confirmation spends its code: after an attempt whose answer was lost
// it is not sent again (the repeat would be refused as "Invalid
// credentials" for an account that is gone); the session check decides, and
// a deletion answered after the guard gave up signs out all the same.
TEST_F(ApiProviderLateAnswersTest, ADeletionWhoseAnswerIsLostOrLateStillSignsOut)
{
    struct Case {
        const char* name;
        const char* email;
        const char* password;
        bool heldPastTheGuard; // else: the connection closes after the deletion
    };
    const Case cases[] = {
        {"answer lost after the deletion", "noor@quorval.test", "noor-pass-1", false},
        {"answer after the guard gave up", "lee@quorval.test", "lee-pass-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(login(QString::fromLatin1(c.email), QString::fromLatin1(c.password)));
        awaitVoid(api->loadDevices());
        ASSERT_FALSE(api->devices().empty());
        awaitVoid(api->saveEncodedConfig(QStringLiteral("c2lnbmVkLWNvbmZpZw==")));
        ASSERT_TRUE(settings->encodedConfig().has_value());
        backend.clearRequests();
        // Either way the fake has deleted the account before its answer is due.
        if (c.heldPastTheGuard)
            backend.hold("POST", QStringLiteral("/v1/auth/delete"));
        else
            backend.scriptOnce("POST", QStringLiteral("/v1/auth/delete"), fakes::FakeAnswer::answerLost());

        const bool deleted = await(api->confirmAccountDeletion(QString::fromLatin1(FakeCatalogue::kVerificationCode),
                                       QString::fromLatin1(c.password)),
            std::chrono::seconds(20));
        backend.release();
        EXPECT_TRUE(deleted);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !api->isLoggedIn(); }, std::chrono::seconds(10)));
        settle();
        EXPECT_EQ(requests("POST", "/v1/auth/delete"), 1);
        EXPECT_EQ(catalogue.accountByEmail(c.email), nullptr);
        EXPECT_FALSE(stored(ApiService::kTokenKey).has_value());
        EXPECT_TRUE(api->devices().empty());
        EXPECT_FALSE(settings->encodedConfig().has_value());
    }
}

// An acceptance that carries no token made no account: "Registration
// failed", and nobody counts as a guest.
TEST_F(ApiProviderLateAnswersTest, ARegistrationAcceptedWithoutATokenIsAFailure)
{
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"code 0 without data", R"({"code":0,"message":"ok","data":null})"},
        {"code 0 without a token", R"({"code":0,"message":"ok","data":{}})"},
        {"code 0 with an empty token", R"({"code":0,"message":"ok","data":{"token":""}})"},
        {"no code", R"({"message":"ok","data":{"token":"t-0"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", QStringLiteral("/v1/auth/register"), fakes::FakeAnswer::raw(200, c.body));

        const Json guest = await(service().registerGuest());
        EXPECT_NE(guest.value("code", Json(0)), 0);
        EXPECT_FALSE(guest.value("guarded", false));
        EXPECT_FALSE(await(api->bootstrapGuestSilently()));
        EXPECT_FALSE(service().token().has_value());
        EXPECT_FALSE(service().currentUser().has_value());

        EXPECT_FALSE(await(api->registerAccount(QStringLiteral("new@quorval.test"), QStringLiteral("new-pass-1"))));
        EXPECT_FALSE(api->isLoggedIn());
        EXPECT_FALSE(stored(ApiService::kTokenKey).has_value());
        backend.clearScripts();
    }
}

namespace {

// The four ways a session ends while its answers are held.
enum class SessionEnd { localSignOut, signOutWithRevoke, refusedToken, otherSignIn };

struct SessionEndCase {
    const char* name;
    SessionEnd way;
};

const SessionEndCase kSessionEnds[] = {
    {"local sign-out", SessionEnd::localSignOut},
    {"sign-out with revoke", SessionEnd::signOutWithRevoke},
    {"a refused token", SessionEnd::refusedToken},
    {"sign-in as another account", SessionEnd::otherSignIn},
};

class SessionEndTest : public ApiProviderLateAnswersTest {
protected:
    static constexpr const char* kOtherEmail = "noor@quorval.test";
    static constexpr const char* kOtherPassword = "noor-pass-1";

    void endSession(SessionEnd way)
    {
        switch (way) {
        case SessionEnd::localSignOut:
            await(api->logout(true));
            break;
        case SessionEnd::signOutWithRevoke:
            await(api->logout(false));
            break;
        case SessionEnd::refusedToken:
            catalogue.forgetSessions();
            EXPECT_FALSE(await(api->checkAuth(false)));
            break;
        case SessionEnd::otherSignIn:
            ASSERT_TRUE(login(QString::fromLatin1(kOtherEmail), QString::fromLatin1(kOtherPassword)));
            break;
        }
        ASSERT_FALSE(service().token() == firstToken);
    }
    // The requests of `method path` that carried `token`.
    int sentWith(const QByteArray& method, const char* path, const std::optional<QString>& token) const
    {
        int count = 0;
        for (const fakes::FakeRequest& request : backend.requestsTo(method, QString::fromLatin1(path)))
            if (token && request.header("Authorization") == "Bearer " + token->toUtf8())
                ++count;
        return count;
    }

    std::optional<QString> firstToken;
};

} // namespace

// Every provider operation of an account, its answer held until its session
// ended one of four ways and the next account (if any) signed in: nothing of
// the first account is written or shown, no sign-in is asked for, nothing is
// sent again, and the next account's own operations are whole.
TEST_F(SessionEndTest, NoAnswerOfAnEndedSessionIsWrittenAnywhere)
{
    // At most four held at once: the next account's sign-in needs a
    // connection of its own.
    const std::vector<std::vector<std::pair<QByteArray, const char*>>> groups = {
        {{"POST", "/v1/notices/{id}/read"}, {"GET", "/v1/ticket"}, {"PUT", "/v1/ticket/{id}"}},
        {{"GET", "/v1/order"}, {"POST", "/v1/device"}, {"GET", "/v1/affiliate"}, {"GET", "/v1/wallet"}},
    };
    for (const SessionEndCase& c : kSessionEnds) {
        for (std::size_t group = 0; group < groups.size(); ++group) {
            SCOPED_TRACE(std::string(c.name) + ", group " + std::to_string(group));
            const auto& heldPaths = groups[group];
            for (const char* email : {FakeCatalogue::kDemoEmail, kOtherEmail})
                catalogue.accountByEmail(email)->readNotices.clear();
            ASSERT_TRUE(loginDemo());
            settle();
            ASSERT_TRUE(await(api->loadNotices()));
            ASSERT_FALSE(api->notices().empty());
            const QString noticeId = QString::fromStdString(api->notices().front().id);
            ASSERT_FALSE(api->notices().front().isRead);
            service().clearDataCaches();
            firstToken = service().token();
            backend.clearRequests();
            for (const auto& [method, path] : heldPaths)
                backend.hold(method, QString::fromLatin1(path));

            std::vector<QCoro::Task<>> loads;
            std::optional<QCoro::Task<ApiProvider::TicketLoad>> tickets;
            std::optional<QCoro::Task<Json>> reply;
            if (group == 0) {
                loads.push_back([](ApiProvider& api, QString id) -> QCoro::Task<> { co_await api.markNoticeRead(id); }(
                                                                     *api, noticeId));
                tickets.emplace(api->loadSupportTickets());
                reply.emplace(api->replyToTicket(1, QStringLiteral("Still waiting for an answer")));
            } else {
                loads.push_back(api->loadOrders());
                loads.push_back(api->loadDevices());
                loads.push_back(api->loadReferralCode());
                loads.push_back(api->loadWallet());
            }
            ASSERT_TRUE(testing_support::waitUntil(
                [&] { return backend.heldCount() >= int(heldPaths.size()); }, std::chrono::seconds(10)));

            const int hookCallsBefore = sessionHookCalls;
            endSession(c.way);
            if (c.way != SessionEnd::otherSignIn) {
                ASSERT_TRUE(login(QString::fromLatin1(kOtherEmail), QString::fromLatin1(kOtherPassword)));
            }
            settle();
            ASSERT_TRUE(testing_support::waitUntil([&] { return !api->isLoadingNotices(); }));
            const std::int64_t unread = api->unreadNoticeCount();
            const int hookCallsAfterTheEnd = sessionHookCalls;
            // The refusal itself is told once, by the check that met it.
            EXPECT_EQ(hookCallsAfterTheEnd - hookCallsBefore, c.way == SessionEnd::refusedToken ? 1 : 0);

            backend.release();
            finish(loads);
            if (tickets) {
                const auto load = testing_support::runTask(std::move(*tickets), std::chrono::seconds(10));
                ASSERT_TRUE(load.has_value());
                EXPECT_FALSE(load->loaded);
            }
            if (reply) {
                const auto replied = testing_support::runTask(std::move(*reply), std::chrono::seconds(10));
                ASSERT_TRUE(replied.has_value());
                EXPECT_FALSE(replied->value("success", true));
            }
            settle();

            EXPECT_EQ(sessionHookCalls, hookCallsAfterTheEnd);
            EXPECT_EQ(api->unreadNoticeCount(), unread);
            EXPECT_TRUE(api->orders().empty());
            EXPECT_TRUE(api->devices().empty());
            EXPECT_TRUE(service().devices().empty());
            EXPECT_TRUE(api->loadedReferralCode().isEmpty());
            EXPECT_TRUE(api->walletId().isEmpty());
            EXPECT_FALSE(settings->cachedSupportTickets().has_value());
            EXPECT_FALSE(api->isLoading());
            EXPECT_TRUE(api->lastError().isEmpty()) << api->lastError().toStdString();
            // Each held request went once, with the first account's token,
            // and none went again with the next one's.
            for (const auto& [method, path] : heldPaths) {
                EXPECT_EQ(sentWith(method, path, firstToken), 1) << method.constData() << " " << path;
                EXPECT_EQ(sentWith(method, path, service().token()), 0) << method.constData() << " " << path;
            }
            // The next account's own mark of the same notice goes out.
            if (group == 0) {
                const int marks = requests("POST", "/v1/notices/{id}/read");
                EXPECT_TRUE(await(api->markNoticeRead(noticeId)));
                EXPECT_EQ(requests("POST", "/v1/notices/{id}/read"), marks + 1);
            }
            await(api->logout(true));
            settle();
        }
    }
}

// A deletion answered past its guard's limit, after the user signed out
// and in as another account, signs the next account out of nothing.
TEST_F(SessionEndTest, ALateDeletionAnswerLeavesTheNextAccountSignedIn)
{
    ASSERT_TRUE(login(QStringLiteral("lee@quorval.test"), QStringLiteral("lee-pass-1")));
    // The acceptance comes 6 s after the request, past the guard's 3 s and
    // within the attempt's limit; the account stays until then.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    backend.scriptOnce("POST", QStringLiteral("/v1/auth/delete"),
        FakeAnswer::success(Json::object(), "Account deleted").after(std::chrono::milliseconds(6000)));
    auto deletion = api->confirmAccountDeletion(
        QString::fromLatin1(FakeCatalogue::kVerificationCode), QStringLiteral("lee-pass-1"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("POST", "/v1/auth/delete") == 1; }));
    // Past the guard's limit the deletion still waits for its answer.
    testing_support::spin(std::chrono::milliseconds(3300));
    ASSERT_TRUE(api->isLoggedIn());
    await(api->logout(true));
    ASSERT_TRUE(login(QString::fromLatin1(kOtherEmail), QString::fromLatin1(kOtherPassword)));
    awaitVoid(api->saveEncodedConfig(QStringLiteral("c2lnbmVkLWNvbmZpZw==")));
    const std::optional<QString> next = service().token();
    // The answer comes for the ended session: not a deletion of this one.
    EXPECT_FALSE(await(std::move(deletion), std::chrono::seconds(20)));

    ASSERT_TRUE(testing_support::waitUntil(
        [] { return quorval::sharedHttpClient()->inFlight() == 0; }, std::chrono::seconds(15)));
    testing_support::spin(std::chrono::milliseconds(200));
    EXPECT_TRUE(api->isLoggedIn());
    EXPECT_EQ(service().token(), next);
    EXPECT_EQ(stored(ApiService::kTokenKey), next);
    EXPECT_TRUE(settings->encodedConfig().has_value());
}

// Two overlapping refreshes share the flags they raise: the first to end
// leaves the second's spinner up, and a sign-out between lowers them for
// good, so a call of the ended session lowers nothing of the next one's.
TEST_F(SessionEndTest, ABusyFlagStandsUntilTheLastCallThatRaisedItEnds)
{
    ASSERT_TRUE(loginDemo());
    settle();
    backend.scriptOnce("GET", QStringLiteral("/v1/member"),
        FakeAnswer::success(Json {{"status", "active"}, {"expired_at", "2030-01-01T00:00:00Z"}})
            .after(std::chrono::milliseconds(200)));
    backend.scriptOnce("GET", QStringLiteral("/v1/member"),
        FakeAnswer::success(Json {{"status", "active"}, {"expired_at", "2030-01-01T00:00:00Z"}})
            .after(std::chrono::milliseconds(1500)));
    auto first = api->refreshMembership();
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("GET", "/v1/member") >= 1; }));
    auto second = api->refreshMembership();
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("GET", "/v1/member") >= 2; }));
    awaitVoid(std::move(first));
    EXPECT_TRUE(api->isRefreshingMembership());
    awaitVoid(std::move(second));
    EXPECT_FALSE(api->isRefreshingMembership());

    // The loading flag: the first account's load still runs after the
    // sign-out while the next account's raises the flag again.
    backend.clearScripts();
    backend.scriptOnce(
        "GET", QStringLiteral("/v1/order"), FakeAnswer::success(Json::array()).after(std::chrono::milliseconds(300)));
    auto earlier = api->loadOrders();
    ASSERT_TRUE(api->isLoading());
    await(api->logout(true));
    EXPECT_FALSE(api->isLoading());
    ASSERT_TRUE(login(QString::fromLatin1(kOtherEmail), QString::fromLatin1(kOtherPassword)));
    settle();
    backend.scriptOnce(
        "GET", QStringLiteral("/v1/order"), FakeAnswer::success(Json::array()).after(std::chrono::milliseconds(1500)));
    auto next = api->loadOrders();
    ASSERT_TRUE(api->isLoading());
    awaitVoid(std::move(earlier));
    EXPECT_TRUE(api->isLoading());
    awaitVoid(std::move(next));
    EXPECT_FALSE(api->isLoading());
}
