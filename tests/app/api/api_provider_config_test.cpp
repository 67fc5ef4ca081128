// The membership application and the tunnel configuration of ApiProvider
// against the fake catalogue: the over-quota rule with the tunnel stopped
// and started, the configuration fetch and its storing, and getConfig with
// the pending flag.

#include "provider_test_support.h"

#include "app/core/log_capture.h"

using namespace provider_testing;
using shell_testing::LogCapture;

namespace {

// Signed-in providers run against a stub tunnel and the fake backend to show when a configuration
// is fetched, stored or put off. When applyMembership takes an account over quota, it starts a
// fetch if the tunnel is down and otherwise leaves a pending flag, which a stored fetch clears and
// getConfig consults. The tunnel's status is a plain value, set before the call that reads it.
// Settings and clock outlast a single provider, so loops over cases clear or restore them.
class ApiProviderConfigTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;
    // Providers are given its address, so as a fixture member it outlives those made in a test
    // body.
    StubTunnel tunnel;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        settings = loadedSettings();
        // Without a token fetchConfig sends nothing. The account has to be the one demoConfig
        // encodes, or the comparisons would not match.
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
    }
    void TearDown() override
    {
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    std::unique_ptr<ApiProvider> provider()
    {
        auto api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        api->setVmxProvider(&tunnel);
        return api;
    }

    // Taken from the catalogue instead of being written out, so the expected text follows the
    // account's data.
    std::string demoConfig()
    {
        return catalogue.encodedTunnelConfig(*catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail));
    }

    int configRequests() const { return backend.requestCount("POST", QStringLiteral("/v1/member")); }
};

// The usage stays below the cap, 99 of 100 billion bytes, even when overQuota is true, so the
// tests depend on the flag and not on the sums. The expiry is any Json value, which lets a test
// pass text that is no date.
Json membershipData(const char* status, Json expiry, bool overQuota)
{
    return Json {{"id", "m-9"}, {"status", status}, {"expired_at", std::move(expiry)}, {"created_at", "2025-01-01"},
        {"updated_at", "2026-02-01T00:00:00Z"}, {"paid", true},
        {"usage",
            {{"month_bytes", 99'000'000'000LL}, {"cap_bytes", 100'000'000'000LL}, {"show_warning", true},
                {"over_quota", overQuota}, {"allowed_countries", {"US"}}, {"resets_at", "2026-04-01T00:00:00Z"}}}};
}

} // namespace

TEST_F(ApiProviderConfigTest, AnActiveAnswerSetsTheMemberAndCachesTheMap)
{
    auto api = provider();
    awaitVoid(api->applyMembership(membershipData("active", "2030-06-01T08:00:00", false)));
    EXPECT_TRUE(api->isMembership());
    // The user map keeps the expiry as sent, while the parsed time takes a text without a zone as
    // UTC: it equals the same text with a Z.
    EXPECT_EQ(api->user()->value("expired_at", ""), "2030-06-01T08:00:00");
    ASSERT_TRUE(api->cachedMembershipExpiry());
    EXPECT_EQ(api->cachedMembershipExpiry()->time, quorval::parseIsoDateTime("2030-06-01T08:00:00Z")->time);
    ASSERT_TRUE(settings->cachedMembership());
    const Json& cached = *settings->cachedMembership();
    EXPECT_EQ(cached.value("status", ""), "active");
    EXPECT_EQ(cached.value("paid", false), true);
    EXPECT_EQ(cached["usage"], api->usageMap());
    EXPECT_EQ(api->membership(), cached);
}

TEST_F(ApiProviderConfigTest, BadMembershipDataLeavesThePreviousState)
{
    auto api = provider();
    awaitVoid(api->applyMembership(membershipData("active", "2030-06-01T08:00:00Z", false)));
    const auto before = api->membership();
    // Each bad answer also says over quota, and those with a readable expiry say 2031, so an
    // answer applied only in part would show in the checks below.
    const Json cases[] = {
        Json::array({membershipData("active", "2031-01-01T00:00:00Z", true)}), // a list for a map
        membershipData("active", "the first of June", true), // an expiry that does not parse
        [] {
            Json data = membershipData("active", "2031-01-01T00:00:00Z", true);
            data["usage"]["month_bytes"] = "many";
            return data;
        }(),
        [] {
            Json data = membershipData("active", "2031-01-01T00:00:00Z", true);
            data["usage"] = Json::array({1, 2});
            return data;
        }(),
        [] {
            Json data = membershipData("active", "2031-01-01T00:00:00Z", true);
            data["status"] = 1;
            return data;
        }(),
    };
    for (const Json& data : cases) {
        SCOPED_TRACE(data.dump());
        bool threw = false;
        // Turns the exception into a flag inside the coroutine. The captures live in the lambda
        // and not in the coroutine's frame, so the lambda has to stay alive until the task has
        // been awaited.
        auto guarded = [&]() -> QCoro::Task<> {
            try {
                auto apply = api->applyMembership(data);
                co_await std::move(apply);
            } catch (const std::exception&) {
                threw = true;
            }
        };
        awaitVoid(guarded());
        EXPECT_TRUE(threw);
        EXPECT_EQ(api->membership(), before);
        EXPECT_FALSE(api->isOverQuota());
        EXPECT_EQ(api->user()->value("expired_at", ""), "2030-06-01T08:00:00Z");
    }
}

TEST_F(ApiProviderConfigTest, GoingOverQuotaRefreshesTheConfigurationOnlyWhileTheTunnelIsDown)
{
    struct Case {
        const char* status;
        bool wasOver;
        bool fetches;
        bool pending;
    };
    // INVALID counts as down and STARTING as up. The last row is no change, since the account was
    // over already, so it neither fetches nor sets the flag.
    const Case cases[] = {
        {"STOPPED", false, true, false},
        {"INVALID", false, true, false},
        {"STARTED", false, false, true},
        {"STARTING", false, false, true},
        {"STOPPED", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.wasOver ? " already over" : ""));
        backend.clearRequests();
        tunnel.current = QString::fromLatin1(c.status);
        auto api = provider();
        // Usage alone puts the provider over quota first, so the membership answer below crosses
        // nothing.
        if (c.wasOver)
            api->applyUsage(membershipData("active", "", true)["usage"]);
        LogCapture log("quorval.api.provider");
        awaitVoid(api->applyMembership(membershipData("active", "2030-06-01T08:00:00Z", true)));
        EXPECT_EQ(api->configRefreshPending(), c.pending);
        EXPECT_EQ(log.contains(QStringLiteral("[ApiProvider] over-quota config refresh skipped: tunnel is ")
                      + QString::fromLatin1(c.status)),
            c.pending);
        if (c.fetches) {
            // The fetch can outlast applyMembership, so the stored text is waited for before the
            // request is counted.
            EXPECT_TRUE(testing_support::waitUntil(
                [&] { return settings->encodedConfig() == QString::fromStdString(demoConfig()); }));
            EXPECT_EQ(configRequests(), 1);
        } else {
            // Something that must not happen cannot be waited for, so 50 ms are allowed in which a
            // wrongly started fetch would reach the backend and be counted.
            testing_support::spin(std::chrono::milliseconds(50));
            EXPECT_EQ(configRequests(), 0);
        }
        // The next fetching case expects the same text, and one left over here would end its wait
        // at once.
        run(settings->clearOnSignOut());
    }
}

TEST_F(ApiProviderConfigTest, FetchingStoresTheConfigurationUnlessPersistIsOff)
{
    struct Case {
        bool persist;
        bool stored;
        bool pendingAfter;
    };
    for (const Case& c : {Case {true, true, false}, Case {false, false, true}}) {
        SCOPED_TRACE(c.persist ? "persist" : "no persist");
        run(settings->clearOnSignOut());
        // With the tunnel up, applyMembership only sets the flag, and the configuration comes from
        // the explicit fetch below.
        tunnel.current = QStringLiteral("STARTED");
        auto api = provider();
        // Clears the usage, so the over-quota answer that follows counts as newly over.
        api->applyUsage(std::nullopt);
        awaitVoid(api->applyMembership(membershipData("active", "2030-06-01T08:00:00Z", true)));
        ASSERT_TRUE(api->configRefreshPending());
        ProviderNotes notes(*api);
        // With persist off the text is still returned and put into the user map, but the settings
        // do not get it, so the refresh stays pending.
        const auto text = await(api->fetchConfig({.fresh = false, .persist = c.persist}));
        EXPECT_EQ(text, QString::fromStdString(demoConfig()));
        EXPECT_EQ(settings->encodedConfig().has_value(), c.stored);
        EXPECT_EQ(api->configRefreshPending(), c.pendingAfter);
        EXPECT_EQ(api->user()->value("encoded_config", ""), demoConfig());
        EXPECT_GE(notes.count, 1);
    }
}

TEST_F(ApiProviderConfigTest, FetchAnswersNoneForAnEmptyConfigurationAndWithoutAToken)
{
    auto api = provider();
    // An empty text and, below, a refusal both come back as none, and neither leaves anything in
    // the settings.
    backend.scriptOnce("POST", QStringLiteral("/v1/member"), fakes::FakeAnswer::success(Json {{"config", ""}}));
    EXPECT_EQ(await(api->fetchConfig()), std::nullopt);
    EXPECT_FALSE(settings->encodedConfig());
    backend.scriptOnce("POST", QStringLiteral("/v1/member"), fakes::FakeAnswer::envelope(403, "No active membership"));
    EXPECT_EQ(await(api->fetchConfig()), std::nullopt);

    backend.clearRequests();
    // A user without a token: the fetch has to give up before it sends anything, hence the count
    // of 0.
    service().setSessionForTesting(std::nullopt, Json {{"email", "reader@quorval.test"}});
    EXPECT_EQ(await(api->fetchConfig()), std::nullopt);
    EXPECT_EQ(configRequests(), 0);
}

TEST_F(ApiProviderConfigTest, GetConfigFetchesOnlyWhenTheStoredOneWillNotDo)
{
    // Differs from demoConfig, so the answer shows which of the two was used.
    const QString stored = QStringLiteral("eyJzdG9yZWQiOnRydWV9");
    struct Case {
        const char* name;
        bool hasStored;
        bool stale;
        bool pending;
        const char* tunnel;
        bool fetches;
        bool answersStored;
    };
    // A pending refresh waits while the tunnel runs and the stored text serves meanwhile; once it
    // has stopped, the same flag forces a fetch although the stored text is fresh.
    const Case cases[] = {
        {"fresh stored", true, false, false, "STOPPED", false, true},
        {"stale stored", true, true, false, "STOPPED", true, false},
        {"pending while running", true, false, true, "STARTED", false, true},
        {"pending after the tunnel stopped", true, false, true, "STOPPED", true, false},
        {"nothing stored", false, false, false, "STOPPED", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(settings->clearOnSignOut());
        backend.clearRequests();
        if (c.hasStored)
            run(settings->saveEncodedConfig(stored));
        // Moved after saving, which makes the stored text 86'401 seconds old, one second more than
        // a day.
        if (c.stale)
            now = now.addSecs(86'401);
        // Up during the preparation, so that applyMembership sets the flag without fetching. The
        // case's own status is set afterwards, just before getConfig reads it.
        tunnel.current = QStringLiteral("STARTED");
        auto api = provider();
        if (c.pending) {
            api->applyUsage(std::nullopt);
            awaitVoid(api->applyMembership(membershipData("active", "2030-06-01T08:00:00Z", true)));
        }
        tunnel.current = QString::fromLatin1(c.tunnel);
        const auto answer = await(api->getConfig());
        EXPECT_EQ(configRequests(), c.fetches ? 1 : 0);
        EXPECT_EQ(answer, c.answersStored ? stored : QString::fromStdString(demoConfig()));
        // The clock belongs to the fixture, so it goes back by the same amount for the next case.
        if (c.stale)
            now = now.addSecs(-86'401);
    }
}

TEST_F(ApiProviderConfigTest, GetConfigFallsBackOnTheStoredTextWhenTheFetchFails)
{
    const QString stored = QStringLiteral("eyJzdG9yZWQiOnRydWV9");
    run(settings->saveEncodedConfig(stored));
    // 25 hours, so the stored text is stale and getConfig tries the backend before falling back.
    now = now.addSecs(90'000);
    auto api = provider();
    backend.script("POST", QStringLiteral("/v1/member"), fakes::FakeAnswer::envelope(500, "Internal"));
    EXPECT_EQ(await(api->getConfig()), stored);
    // The failure is still scripted, and with nothing stored there is no text left to fall back
    // on.
    run(settings->clearOnSignOut());
    EXPECT_EQ(await(api->getConfig()), std::nullopt);
}

TEST_F(ApiProviderConfigTest, SavingAConfigurationStoresItInBothPlaces)
{
    auto api = provider();
    ProviderNotes notes(*api);
    awaitVoid(api->saveEncodedConfig(QStringLiteral("c2F2ZWQ=")));
    EXPECT_EQ(settings->encodedConfig(), QStringLiteral("c2F2ZWQ="));
    EXPECT_EQ(api->user()->value("encoded_config", ""), "c2F2ZWQ=");
    EXPECT_GE(notes.count, 1);
}

// A fetch that found no configuration says whether the backend answered at
// all, so that Connect tells a silent backend from a refused configuration.
TEST_F(ApiProviderConfigTest, AFailedFetchTellsTheBackendsSilenceFromItsRefusal)
{
    // Shrinks the time limit of an attempt to 1/200 and the pauses between attempts to 1/100, so
    // the hanging case ends within the 20 seconds allowed below.
    timing->scale[quorval::ApiWait::attemptLimit] = 0.005;
    timing->scale[quorval::ApiWait::backoff] = 0.01;
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
        bool inTransport;
    };
    // All four give no configuration. In the first two no answer arrives, while a refusal and an
    // empty text are both answers, so the flag stays false for them.
    const Case cases[] = {
        {"hung", fakes::FakeAnswer::hang(), true},
        {"closed", fakes::FakeAnswer::closeConnection(), true},
        {"refused", fakes::FakeAnswer::envelope(403, "No active membership"), false},
        {"empty", fakes::FakeAnswer::success(Json {{"config", ""}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScripts();
        auto api = provider();
        backend.script("POST", QStringLiteral("/v1/member"), c.answer);
        EXPECT_EQ(await(api->fetchConfig(), std::chrono::seconds(20)), std::nullopt);
        EXPECT_EQ(api->configFetchFailedInTransport(), c.inTransport);
        // The backend answers again.
        backend.clearScripts();
        // A later success has to clear the flag, or an old silence would be blamed for the next
        // failure.
        EXPECT_TRUE(await(api->fetchConfig()).has_value());
        EXPECT_FALSE(api->configFetchFailedInTransport());
    }
}
