// The membership refresh and the data loaders of ApiProvider against the
// fake catalogue: refresh by answer kind (only the backend ends a
// membership), the refresh after a sign-in with its bonuses once, notices,
// bonuses, commissions cached first, the wallet, one legal sync for three
// callers and the account-deletion code's early answers.

#include "provider_test_support.h"

#include "api/api_client.h"
#include "api/network_manager.h"

#include "app/core/log_capture.h"

using namespace provider_testing;
using fakes::FakeAnswer;
using shell_testing::LogCapture;

namespace {

// Calls loaders on a provider built over the shared service and a settings store, and checks the
// values shown, the stored copies and the requests the fake counted. A typical test signs in
// through the fixture, makes a provider, scripts a route's answer and awaits the loader; where a
// state in mid-flight matters, it starts the task without awaiting and looks at once. The service,
// its clients and the session hook outlast a provider, so loops clean up what the next row would
// inherit. Settings must outlive the providers attached to them.
class ApiProviderLoadersTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        settings = loadedSettings();
    }
    void TearDown() override
    {
        // Answers left hanging are cut off first, so no open request is around when the settings
        // go.
        backend.dropConnections();
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    // Starts with nothing loaded, but shares the service and its session with other providers. The
    // settings are attached here since the provider reads and writes its stored copies through
    // them; one built without this step has no store.
    std::unique_ptr<ApiProvider> provider()
    {
        auto api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        return api;
    }

    int requests(const char* method, const char* path) const
    {
        return backend.requestCount(method, QString::fromLatin1(path));
    }
};

// An active, paid record within its quota, 1000 of 2000 bytes. Both parameters are Json so that a
// test can put text where a date or number belongs and make the record unreadable.
Json membershipWith(Json expiry, Json monthBytes = 1000)
{
    return Json {{"id", "m-1"}, {"status", "active"}, {"expired_at", std::move(expiry)}, {"paid", true},
        {"usage", {{"month_bytes", std::move(monthBytes)}, {"cap_bytes", 2000}, {"over_quota", false}}}};
}

} // namespace

// Starts from the demo account's membership, refreshed and cached; then
// one answer of each kind.
TEST_F(ApiProviderLoadersTest, RefreshByAnswerKindOnlyTheBackendEndsAMembership)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool kept; // the membership held before stays, in memory and in the store
        bool memberAfter;
    };
    // 403 and 500 both end the membership because the backend itself answered; a 401 is another
    // matter and has its own test below. In the "many" row the expiry is fine and just the month's
    // bytes are text, yet the whole record is refused, not that field alone.
    const Case cases[] = {
        {"backend refusal", FakeAnswer::envelope(403, "No membership"), false, false},
        {"backend 500", FakeAnswer::envelope(500, "Database unavailable"), false, false},
        // The client's own failures keep the membership.
        {"network error", FakeAnswer::closeConnection(), true, true},
        {"request timeout", FakeAnswer::hang(), true, true},
        {"not JSON", FakeAnswer::raw(200, "<html>busy</html>", "text/html"), true, true},
        {"unreadable record", FakeAnswer::success(membershipWith("2030-01-01T00:00:00Z", "many")), true, true},
        {"expiry that does not parse", FakeAnswer::success(membershipWith("next spring")), true, true},
    };
    // The request core gives up well inside the guard: its 30 s attempts
    // last 300 ms, the guard's 30 s last 9 s.
    timing->scale[quorval::ApiWait::guardLimit] = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        auto api = provider();
        // The first refresh fills memory and store; without it the rows that keep the membership
        // would have nothing to keep.
        awaitVoid(api->refreshMembership());
        ASSERT_TRUE(api->membership());
        ASSERT_TRUE(settings->cachedMembership());
        ASSERT_TRUE(api->isMembership());
        EXPECT_FALSE(api->membershipRefreshFailedInTransport());
        const Json before = *api->membership();

        // Standing, so that every retry gets it too.
        backend.script("GET", QStringLiteral("/v1/member"), c.answer);
        ProviderNotes notes(*api);
        awaitVoid(api->refreshMembership(), std::chrono::seconds(20));
        backend.clearScripts();
        EXPECT_FALSE(api->isRefreshingMembership());
        EXPECT_GE(notes.count, 2);
        EXPECT_EQ(api->membership().has_value(), c.kept);
        // Kept because no backend answer came: the refresh failed in transport.
        EXPECT_EQ(api->membershipRefreshFailedInTransport(), c.kept);
        // The quota goes with the record: a kept membership still gives its cap of before, an
        // ended one gives 0.
        if (c.kept) {
            EXPECT_EQ(api->membership()->value("id", Json()), before.value("id", Json()));
            EXPECT_EQ(api->capBytes(), before["usage"].value("cap_bytes", 0LL));
        } else {
            EXPECT_EQ(api->capBytes(), 0);
        }
        EXPECT_EQ(settings->hasCachedMembership(), c.kept);
        EXPECT_EQ(api->isMembership(), c.memberAfter);
        if (!c.memberAfter) {
            // The user record is brought in line when the membership ends. The default "x" makes a
            // missing key fail instead of passing as cleared.
            EXPECT_EQ(api->user()->value("expired_at", "x"), "");
        }
        // The hanging row leaves a connection open, and the stored membership would otherwise
        // still be there at the next row's start.
        backend.dropConnections();
        run(settings->clearOnSignOut());
    }
}

// The backend restarted without the session: its 401 says nothing of the
// membership, which stays with the stored configuration while the user is
// asked, once, to sign in again; signed in, the membership is as it was.
TEST_F(ApiProviderLoadersTest, ASessionTheBackendForgotKeepsTheMembershipAndAsksOnceForASignIn)
{
    int reports = 0;
    // The hook counts into a local of this test, so it is unset at the end, before that local
    // goes.
    ApiService::setSessionHook([&reports] { ++reports; });
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    run(settings->saveEncodedConfig(QStringLiteral("STORED")));
    awaitVoid(api->refreshMembership());
    ASSERT_TRUE(api->isMembership());
    const Json before = *api->membership();

    restartWithoutSessions();
    // Cleared so that the count of 2 below covers just the refused refreshes.
    backend.clearRequests();
    // Two rounds, since the rule is one report for a lost session, not one per refusal: both
    // requests go out and reports stays 1.
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        awaitVoid(api->refreshMembership());
        EXPECT_EQ(api->membership(), before);
        EXPECT_TRUE(api->isMembership());
        EXPECT_FALSE(api->isMembershipExpired());
        EXPECT_EQ(settings->cachedMembership(), before);
        EXPECT_EQ(settings->encodedConfig(), QStringLiteral("STORED"));
    }
    EXPECT_EQ(backend.requestCount("GET", QStringLiteral("/v1/member")), 2);
    EXPECT_EQ(reports, 1);

    EXPECT_TRUE(await(api->login(QString::fromLatin1(fakes::FakeCatalogue::kDemoEmail),
        QString::fromLatin1(fakes::FakeCatalogue::kDemoPassword))));
    // The membership follows the sign-in's outcome and ends on its own.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !api->isMembershipUnknown(); }));
    ASSERT_TRUE(api->membership());
    EXPECT_EQ(api->membership()->value("id", Json()), before.value("id", Json()));
    EXPECT_EQ(api->membership()->value("expired_at", Json()), before.value("expired_at", Json()));
    EXPECT_TRUE(api->isMembership());
    EXPECT_EQ(reports, 1);
    ApiService::setSessionHook({});
}

// The profile's refresh checks the session first: when the backend forgot
// it, an account holder is asked once to sign in again (and then finds the
// membership as it was); a silent guest is not asked.
TEST_F(ApiProviderLoadersTest, ASessionCheckThatTheBackendRefusesAsksAnAccountHolderOnceToSignInAgain)
{
    struct Case {
        const char* name;
        bool guest;
        int reports;
    };
    for (const Case& c : {Case {"account", false, 1}, Case {"guest", true, 0}}) {
        SCOPED_TRACE(c.name);
        int reports = 0;
        ApiService::setSessionHook([&reports] { ++reports; });
        if (c.guest) {
            // The guest's session is planted directly, without a sign-in. ApiClient holds a token
            // of its own and is given the same one separately.
            signInAs(Json {{"id", "guest-forgotten"}, {"status", "guest"}}, QStringLiteral("qv-forgotten-guest"));
            quorval::ApiClient::instance().setToken("qv-forgotten-guest");
        } else {
            signInAccount(fakes::FakeCatalogue::kDemoEmail);
        }
        auto api = provider();
        restartWithoutSessions();
        // Asked twice, because the second check must not add to the reports: they stay at 1 for
        // the account and 0 for the guest.
        EXPECT_FALSE(await(api->checkAuth(false)));
        EXPECT_FALSE(await(api->checkAuth(false)));
        EXPECT_FALSE(ApiService::instance().token());
        EXPECT_EQ(reports, c.reports);
        if (!c.guest) {
            EXPECT_TRUE(await(api->login(QString::fromLatin1(fakes::FakeCatalogue::kDemoEmail),
                QString::fromLatin1(fakes::FakeCatalogue::kDemoPassword))));
            EXPECT_TRUE(api->isMembership());
            EXPECT_EQ(reports, 1);
        }
        ApiService::setSessionHook({});
        run(settings->clearOnSignOut());
    }
}

// Through the record an answer without a status reads as "inactive".
TEST_F(ApiProviderLoadersTest, AnAnswerWithoutAStatusEndsTheMembershipShown)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    awaitVoid(api->refreshMembership());
    ASSERT_TRUE(api->isMembership());
    backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(Json {{"id", "m-2"}}));
    awaitVoid(api->refreshMembership());
    // Unlike a refusal, a readable answer with nothing but an id leaves a membership record in
    // place, but one whose status is "inactive" and which therefore counts as expired.
    ASSERT_TRUE(api->membership());
    EXPECT_EQ(api->membership()->value("status", ""), "inactive");
    EXPECT_FALSE(api->isMembership());
    EXPECT_TRUE(api->isMembershipExpired());
}

TEST_F(ApiProviderLoadersTest, TheOverQuotaAccountBlocksAllButItsCountries)
{
    signInAccount(fakes::FakeCatalogue::kOverQuotaEmail);
    auto api = provider();
    StubTunnel tunnel;
    // The tunnel is attached before the refresh because the refresh looks at whether it is up.
    api->setVmxProvider(&tunnel);
    awaitVoid(api->refreshMembership());
    EXPECT_TRUE(api->isOverQuota());
    EXPECT_TRUE(api->isZoneBlocked(QStringLiteral("JP")));
    EXPECT_FALSE(api->isZoneBlocked(QStringLiteral("DE")));
    // Newly over quota with the tunnel down: a fresh configuration.
    EXPECT_TRUE(testing_support::waitUntil([&] { return settings->encodedConfig().has_value(); }));
    // JP is blocked, so picking it has no effect and the choice stays automatic.
    api->selectNode(QStringLiteral("JP"));
    EXPECT_TRUE(api->isAutoNode());
}

TEST_F(ApiProviderLoadersTest, RefreshUserDataWithoutATokenDoesNothing)
{
    // A known user without a token is not a session: the refresh returns before it raises a flag,
    // so neither a note nor a request appears.
    service().setSessionForTesting(std::nullopt, Json {{"email", "reader@quorval.test"}});
    auto api = provider();
    ProviderNotes notes(*api);
    backend.clearRequests();
    awaitVoid(api->refreshUserData());
    EXPECT_EQ(notes.count, 0);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ApiProviderLoadersTest, RefreshUserDataTakesTheMembershipAndPrimesTheBonusesOnce)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    backend.clearRequests();
    awaitVoid(api->refreshUserData());
    EXPECT_TRUE(api->isMembership());
    // 200 GiB, or 214,748,364,800 bytes. The LL matters, as the product does not fit a 32-bit int.
    EXPECT_EQ(api->capBytes(), 200LL * 1024 * 1024 * 1024);
    EXPECT_TRUE(api->bonusesPrimed());
    EXPECT_FALSE(api->bonuses().empty());
    // The combined load's bonus answer serves: no second bonus request.
    EXPECT_EQ(requests("GET", "/v1/bonus"), 1);
    // refreshUserData does not wait for the notices it starts. They are waited for here so that
    // none of their work runs into the second refresh.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isLoadingNotices() && !api->notices().empty(); }));

    backend.clearRequests();
    awaitVoid(api->refreshUserData());
    EXPECT_EQ(requests("GET", "/v1/bonus"), 0);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isLoadingNotices(); }));
}

TEST_F(ApiProviderLoadersTest, AnExpiryThatDoesNotParseKeepsTheCachedMembershipAfterASignIn)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    awaitVoid(api->refreshMembership());
    const Json before = api->membership().value();
    // Otherwise a membership answer the service still holds as fresh could serve the refresh, and
    // the scripted one would not be asked for.
    service().clearDataCaches();
    backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(membershipWith("next spring")));
    LogCapture log("quorval.api.provider");
    ProviderNotes notes(*api);
    awaitVoid(api->refreshUserData());
    EXPECT_EQ(api->membership(), before);
    EXPECT_TRUE(settings->hasCachedMembership());
    EXPECT_TRUE(api->isMembership());
    EXPECT_TRUE(log.contains(QStringLiteral("[ApiProvider] Membership kept after an unreadable answer: ")));
    // The refresh still ran to its end.
    EXPECT_TRUE(api->bonusesPrimed());
    EXPECT_GE(notes.count, 1);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isLoadingNotices(); }));
}

TEST_F(ApiProviderLoadersTest, NoticesKeepCompleteEntriesAndCountTheUnread)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    // n2 is the incomplete entry and also has no is_read. Two of three are kept, and the unread
    // are counted among these: n3 alone, so 1. When the answer brings unread_count, its 7 is taken
    // although just one kept entry is unread.
    const Json three = Json::array({Json {{"id", "n1"}, {"title", "A"}, {"content", "a"}, {"is_read", true}},
        Json {{"id", "n2"}, {"title", ""}, {"content", "b"}},
        Json {{"id", "n3"}, {"title", "C"}, {"content", "c"}, {"is_read", false}}});
    struct Case {
        Json data;
        std::size_t kept;
        std::int64_t unread;
    };
    const Case cases[] = {
        {Json {{"notices", three}}, 2, 1},
        {Json {{"notices", three}, {"unread_count", 7}}, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        backend.scriptOnce("GET", QStringLiteral("/v1/notices"), FakeAnswer::success(c.data));
        ProviderNotes notes(*api);
        EXPECT_TRUE(await(api->loadNotices()));
        EXPECT_EQ(api->notices().size(), c.kept);
        EXPECT_EQ(api->unreadNoticeCount(), c.unread);
        EXPECT_EQ(notes.count, 2);
    }
}

TEST_F(ApiProviderLoadersTest, BadNoticeAnswersLeaveTheListAndTheCount)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    ASSERT_TRUE(await(api->loadNotices()));
    const auto before = api->notices();
    const auto count = api->unreadNoticeCount();
    ASSERT_FALSE(before.empty());
    // A wrong shape is treated like a refusal. An answer without a notices key is a failure too,
    // not an empty list that would wipe the notices shown.
    const FakeAnswer answers[] = {
        FakeAnswer::envelope(503, "Busy"), FakeAnswer::success(Json::array({1, 2})), // a list for the map
        FakeAnswer::success(Json {{"notices", Json {{"n1", 1}}}}), // a map for the list
        FakeAnswer::success(Json {{"notices", Json::array({"not a map"})}}),
        FakeAnswer::success(Json::object()), // no notices key
    };
    for (const FakeAnswer& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        backend.scriptOnce("GET", QStringLiteral("/v1/notices"), answer);
        // Emptied first, so the check below shows that a failed load sets no error of its own.
        api->setLastError(std::nullopt);
        EXPECT_FALSE(await(api->loadNotices()));
        EXPECT_EQ(api->notices(), before);
        EXPECT_EQ(api->unreadNoticeCount(), count);
        EXPECT_FALSE(api->isLoadingNotices());
        EXPECT_FALSE(api->lastErrorText());
    }
}

TEST_F(ApiProviderLoadersTest, ASecondNoticeLoadWhileOneRunsAnswersFalseAtOnce)
{
    // The held answer must not outlast the attempt and come back as a retry.
    timing->scale[quorval::ApiWait::attemptLimit] = 0.2;
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    backend.scriptOnce("GET", QStringLiteral("/v1/notices"),
        FakeAnswer::success(Json {{"notices", Json::array()}}).after(std::chrono::milliseconds(200)));
    std::optional<bool> first;
    bool firstDone = false;
    // Starts the load without waiting for it. The result and the done flag are written when it
    // ends, so both must outlive the task.
    auto running = testing_support::detail::drive(api->loadNotices(), &first, &firstDone);
    // The flag is up before the first wait; this is what turns the second call away with false and
    // without a request.
    EXPECT_TRUE(api->isLoadingNotices());
    EXPECT_FALSE(await(api->loadNotices()));
    EXPECT_TRUE(testing_support::waitUntil([&] { return firstDone; }));
    EXPECT_EQ(first, true);
    EXPECT_EQ(requests("GET", "/v1/notices"), 1);
}

TEST_F(ApiProviderLoadersTest, SignedOutNoticesAreEmptied)
{
    auto api = provider();
    ProviderNotes notes(*api);
    EXPECT_FALSE(await(api->loadNotices()));
    EXPECT_TRUE(api->notices().empty());
    EXPECT_EQ(api->unreadNoticeCount(), 0);
    EXPECT_EQ(notes.count, 1);
}

TEST_F(ApiProviderLoadersTest, OnlyThePublicBonusListIsStored)
{
    auto api = provider();
    awaitVoid(api->loadBonuses());
    EXPECT_FALSE(api->bonuses().empty());
    ASSERT_TRUE(settings->cachedBonuses());
    // Removes the public list stored above. Without this the check after the signed-in load would
    // find the old copy and not show that an account's own bonuses stay out of the store.
    run(settings->clearOnSignOut());

    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    awaitVoid(api->loadBonuses());
    EXPECT_FALSE(api->bonuses().empty());
    EXPECT_FALSE(settings->cachedBonuses());
    // A failure empties the list.
    backend.scriptOnce("GET", QStringLiteral("/v1/bonus"), FakeAnswer::envelope(500, "Down"));
    // Notices and wallet keep their last values after a failure; the bonus list does not.
    awaitVoid(api->loadBonuses());
    EXPECT_TRUE(api->bonuses().empty());
    EXPECT_FALSE(api->isLoadingBonuses());
}

TEST_F(ApiProviderLoadersTest, CommissionsShowTheCachedCopyBeforeAnyAnswer)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    const Json cached = Json {{"total_commission", 1234}};
    run(settings->cacheCommissionStats(cached));
    auto api = provider();
    // Both methods of the route hang, so nothing shown can have come from the backend.
    backend.script("GET", QStringLiteral("/v1/commission"), FakeAnswer::hang());
    backend.script("POST", QStringLiteral("/v1/commission"), FakeAnswer::hang());
    bool done = false;
    auto running = testing_support::detail::driveVoid(api->loadCommissionData(), &done);
    // Checked before the event loop turns again, so the cached copy is shown within the call
    // itself, ahead of the first wait.
    EXPECT_EQ(api->commissionStats(), cached);
    EXPECT_TRUE(testing_support::waitUntil([&] { return done; }));
    EXPECT_EQ(api->lastError(), QStringLiteral("Request timed out. Please try again."));
    EXPECT_EQ(api->commissionStats(), cached);
    EXPECT_FALSE(api->isLoading());
}

TEST_F(ApiProviderLoadersTest, TheWalletLoadsAndItsFailureHasOneText)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    auto api = provider();
    awaitVoid(api->loadWallet());
    EXPECT_EQ(api->balance(), 86'450);
    EXPECT_EQ(api->clearingBalance(), 4'200);
    // What is still clearing is not available: 86,450 - 4,200 = 82,250.
    EXPECT_EQ(api->availableBalance(), 86'450 - 4'200);
    EXPECT_EQ(api->walletId(), QStringLiteral("w-1001"));
    EXPECT_FALSE(api->lastErrorText());

    backend.script("GET", QStringLiteral("/v1/wallet"), FakeAnswer::hang());
    awaitVoid(api->loadWallet());
    EXPECT_EQ(api->lastError(), QStringLiteral("Failed to load wallet data"));
    // The balance of the first load stays; the message is the loader's own, not the timeout text
    // the commissions show.
    EXPECT_EQ(api->balance(), 86'450);
    EXPECT_FALSE(api->isLoading());
}

TEST_F(ApiProviderLoadersTest, ThreeCallersShareOneLegalSync)
{
    auto api = provider();
    // The 100 ms delay keeps the first sync running while the other two start. scriptOnce covers
    // one request, the one they share.
    backend.scriptOnce("GET", QStringLiteral("/v1/public/legal"),
        FakeAnswer::success(Json {{"legals", Json::array({catalogue.legalDocument})}})
            .after(std::chrono::milliseconds(100)));
    std::optional<ApiProvider::JsonList> a, b, c;
    bool doneA = false, doneB = false, doneC = false;
    auto runA = testing_support::detail::drive(api->syncLegalDocuments(), &a, &doneA);
    auto runB = testing_support::detail::drive(api->syncLegalDocuments(), &b, &doneB);
    auto runC = testing_support::detail::drive(api->syncLegalDocuments(), &c, &doneC);
    EXPECT_TRUE(testing_support::waitUntil([&] { return doneA && doneB && doneC; }));
    EXPECT_EQ(requests("GET", "/v1/public/legal"), 1);
    // Needed before the comparisons: three results without a value would be equal too.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 1U);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_EQ(api->legalDocuments(), *a);
}

// Offline at the first start, or while the first discovery runs: the sync
// finishes before its first wait, and its caller still gets its answer.
TEST_F(ApiProviderLoadersTest, ALegalSyncWithNoEndpointKnownAnswersTheStoredDocuments)
{
    auto api = provider();
    const auto stored = await(api->syncLegalDocuments());
    ASSERT_EQ(stored.size(), 1U);
    backend.clearRequests();
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    ASSERT_FALSE(quorval::ApiClient::instance().isInitialized());

    const auto offline = await(api->syncLegalDocuments());
    EXPECT_EQ(offline, stored);
    EXPECT_EQ(requests("GET", "/v1/public/legal"), 0);

    // No settings are attached and nothing was synced, so this provider has no document to fall
    // back on: the answer is an empty list, not a failure.
    auto fresh = std::make_unique<ApiProvider>(service());
    EXPECT_TRUE(await(fresh->syncLegalDocuments()).empty());
}

TEST_F(ApiProviderLoadersTest, ABlankLegalDocumentKeepsTheStoredOnes)
{
    auto api = provider();
    const auto stored = await(api->syncLegalDocuments());
    ASSERT_EQ(stored.size(), 1U);
    Json blank = catalogue.legalDocument;
    // Spaces and a line break count as no text. The rest is copied from a good document, so this
    // one field decides, and the blank document does not overwrite the stored one.
    blank["privacy_policy"] = "   \n ";
    backend.scriptOnce(
        "GET", QStringLiteral("/v1/public/legal"), FakeAnswer::success(Json {{"legals", Json::array({blank})}}));
    LogCapture log("quorval.api.provider");
    const auto kept = await(api->syncLegalDocuments());
    EXPECT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept.front().value("privacy_policy", ""), catalogue.legalDocument.value("privacy_policy", ""));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to sync legal documents: ")));
}

TEST_F(ApiProviderLoadersTest, AccountDeletionCodeAnswersEarlyWithoutARequest)
{
    struct Case {
        Json user;
        const char* message;
    };
    // The username decides first: mika has an email as well and is still turned away. The second
    // user has neither and fails for want of an address.
    const Case cases[] = {
        {Json {{"username", "mika"}, {"email", "mika@quorval.test"}},
            "This account was registered with a username and is deleted in one step"},
        {Json {{"name", "Nobody"}}, "User email not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        signInAs(c.user);
        auto api = provider();
        ProviderNotes notes(*api);
        backend.clearRequests();
        EXPECT_EQ(await(api->sendAccountDeletionCode(QStringLiteral("secret"))),
            (Json {{"success", false}, {"message", c.message}}));
        EXPECT_TRUE(backend.requests().isEmpty());
        EXPECT_EQ(notes.count, 0);
    }
}
