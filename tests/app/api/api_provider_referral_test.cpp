// Referral figures of ApiProvider and ApiService against the fake
// catalogue: the code with its fallbacks, the downline to the tier's
// depth, the statistics, one freshness stamp across the fetchers, the
// month boundary in UTC, the first commission rate, the short domains and
// the wallet figures across an account change.

#include "provider_test_support.h"

using namespace provider_testing;
using fakes::FakeAnswer;

namespace {

const QString kAffiliate = QStringLiteral("/v1/affiliate");
const QString kRule = QStringLiteral("/v1/public/rule");

// The provider tests here share one settings store, owned by the fixture. demoProvider() hands it
// to a provider by reference, so it has to outlive the provider. It does, because the providers
// are locals of the test bodies and are gone before TearDown resets the store.
class ApiProviderReferralTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        settings = loadedSettings();
    }
    void TearDown() override
    {
        // The connections are dropped before the store and the base fixture go, so no request is
        // left open while they are taken down.
        backend.dropConnections();
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    // The demo account signed in; its user map carries a referral code
    // only when one is given.
    std::unique_ptr<ApiProvider> demoProvider(std::optional<std::string> userCode = std::nullopt)
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        // The code goes into the map after the sign-in, whose user map is dereferenced here, and
        // before the provider is built. A new provider therefore shows "USER-7" at once, before a
        // load.
        if (userCode)
            (*service().currentUserMap())["referral_code"] = *userCode;
        auto api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        return api;
    }

    int requests(const char* method, const QString& path) const { return backend.requestCount(method, path); }
    // Gives the body of the newest matching request. With no such request the result is nullopt,
    // so a comparison with a Json value fails as an ordinary expectation instead of calling back()
    // on an empty list.
    std::optional<Json> lastBody(const char* method, const QString& path) const
    {
        const auto seen = backend.requestsTo(method, path);
        return seen.isEmpty() ? std::nullopt : seen.back().json();
    }

    // A complete affiliate answer in which only the tier varies. Its totals, 4 and 7000, differ
    // from the catalogue's 3 and 6850, so a test can tell which of the two answers it was served.
    static Json affiliateWith(std::int64_t tier)
    {
        return Json {{"id", 1001}, {"code", "DEMO2026"}, {"tier", tier}, {"total_count", 4}, {"total_commission", 7000},
            {"status", "active"}, {"created_at", "2025-05-01T08:00:00Z"}};
    }

    // An answer without a "code" gives -999, which matches neither 0 nor 429, so a missing code
    // cannot pass for success or for a rate limit.
    static std::int64_t code(const Json& result) { return result.value("code", Json(-999)).get<std::int64_t>(); }
};

// sys_days counts from the Unix epoch in UTC, so the machine's time zone has no part in the
// result: utcTime(2026, 3, 15, 12) is noon UTC on 15 March 2026. The date is not checked for
// validity.
quorval::TimePoint utcTime(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0)
{
    using namespace std::chrono;
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s);
}

} // namespace

TEST_F(ApiProviderReferralTest, TheCodeWithItsFallbacks)
{
    Json missingTier = affiliateWith(2);
    // Only the tier is taken out and the code DEMO2026 stays. The case still expects "USER-7" and
    // tier 1, so one missing field makes the provider drop the whole answer, not just that field.
    missingTier.erase("tier");
    struct Case {
        const char* name;
        std::optional<FakeAnswer> answer;
        std::optional<std::string> userCode;
        std::string during; // while the request runs
        std::string after;
        std::int64_t tier;
        // None means that no error text may be set. Only a refusal with no user's code to fall
        // back on is reported.
        std::optional<std::string> error;
    };
    // With no user's code the placeholder "..." shows while the request runs. With one, the user's
    // code shows until the backend's replaces it. A refusal puts the tier at 1 either way.
    const Case cases[] = {
        {"the backend's code", std::nullopt, std::nullopt, "...", "DEMO2026", 2, std::nullopt},
        {"the backend's over the user's", std::nullopt, "USER-7", "USER-7", "DEMO2026", 2, std::nullopt},
        {"a missing field falls back", FakeAnswer::success(missingTier), "USER-7", "USER-7", "USER-7", 1, std::nullopt},
        {"refused, the user's code", FakeAnswer::envelope(500, "Database unavailable"), "USER-7", "USER-7", "USER-7", 1,
            std::nullopt},
        {"refused without a code", FakeAnswer::envelope(500, "Database unavailable"), std::nullopt, "...", "", 1,
            "Failed to load referral code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored affiliate answer of the previous case would still be fresh. The load would
        // then send no request, the scripted answer would go unused and "during" would stay empty.
        service().clearDataCaches();
        auto api = demoProvider(c.userCode);
        // Before the first load the code is the user's or empty; the placeholder belongs to the
        // running request alone.
        EXPECT_EQ(api->referralCode().toStdString(), c.userCode.value_or(""));
        // A case without an answer gets the fake's own one from the catalogue. A script stays in
        // force until clearScripts() at the end of the round, so that it does not reach the next
        // case.
        if (c.answer)
            backend.script("GET", kAffiliate, *c.answer);
        std::string during;
        // The fake signals the request while the load is still waiting for its answer, which is
        // the moment to read the interim code. The lambda holds "during" and "api" by reference,
        // so it is disconnected before this round's locals go.
        const auto seen = QObject::connect(&backend, &fakes::FakeBackend::requestReceived,
            [&](const fakes::FakeRequest&) { during = api->referralCode().toStdString(); });
        awaitVoid(api->loadReferralCode());
        QObject::disconnect(seen);
        EXPECT_EQ(during, c.during);
        // The loading flag has to come down after a refusal as well as after a success.
        EXPECT_FALSE(api->isLoading());
        EXPECT_EQ(api->referralCode().toStdString(), c.after);
        EXPECT_EQ(api->referralTier(), c.tier);
        EXPECT_EQ(api->lastErrorText().has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(api->lastError().toStdString(), *c.error);
        }
        backend.clearScripts();
    }
}

// The depth of the downline comes from the tier that loadReferralCode() sets, so the code is
// loaded first: tier 3 leads to a request with depth 3 and an answer of three levels.
TEST_F(ApiProviderReferralTest, TheCodeSetsTheTotalsAndTierThreeAsksDepthThree)
{
    auto api = demoProvider();
    awaitVoid(api->loadReferralCode());
    // mika, noor and lee; the demo account's four commissions.
    EXPECT_EQ(api->totalReferrals(), 3);
    EXPECT_EQ(api->totalEarned(), 6850);

    // Without this the second load would be answered from the stored tier 2 answer and the script
    // below would not be used.
    service().clearDataCaches();
    backend.scriptOnce("GET", kAffiliate, FakeAnswer::success(affiliateWith(3)));
    awaitVoid(api->loadReferralCode());
    EXPECT_EQ(api->referralTier(), 3);
    EXPECT_EQ(api->totalReferrals(), 4);
    EXPECT_EQ(api->totalEarned(), 7000);

    awaitVoid(api->loadDownline());
    EXPECT_EQ(lastBody("POST", kAffiliate), (Json {{"depth", 3}}));
    EXPECT_EQ(api->downlineData().value("levels", 0), 3);
    // Levels are counted from 0, and an empty level keeps its entry: 2 members, then 1, then 0,
    // which makes the three people of the catalogue.
    const std::map<std::int64_t, std::int64_t> levels {{0, 2}, {1, 1}, {2, 0}};
    EXPECT_EQ(api->downlineLevelCounts(), levels);
    // A loaded downline is also written to the settings store, from where a later provider can
    // show it before asking.
    EXPECT_EQ(settings->cachedDownlineData(), api->downlineData());
}

// The affiliate and downline answers are stored apart under one stamp:
// within 300 s nothing is asked again, except a downline with a depth.
TEST_F(ApiProviderReferralTest, OneFreshnessStampAcrossTheFetchers)
{
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    // Runs one task to its end, so that the request counts checked after it are settled.
    const auto fetch = [this](QCoro::Task<Json> task) { return await(std::move(task)); };

    EXPECT_EQ(fetch(service().getReferralCode())["data"]["code"], "DEMO2026");
    const Json stats = fetch(service().getReferralStats());
    EXPECT_EQ(stats["message"], "Referral stats retrieved");
    // Without a depth the body is an empty map, not a map with a null depth.
    EXPECT_EQ(lastBody("POST", kAffiliate), Json::object());
    EXPECT_EQ(requests("GET", kAffiliate), 1);
    EXPECT_EQ(requests("POST", kAffiliate), 1);

    // The clock counts milliseconds: 299 s have passed, one short of the limit, so both answers
    // still come from the store.
    timing->now += 299'000;
    EXPECT_EQ(fetch(service().getReferralCode())["data"]["code"], "DEMO2026");
    EXPECT_EQ(fetch(service().getReferralStats())["data"], stats["data"]);
    EXPECT_EQ(requests("GET", kAffiliate), 1);
    EXPECT_EQ(requests("POST", kAffiliate), 1);

    // A depth always asks, and its success renews the stamp for all.
    EXPECT_EQ(fetch(service().getDownline(2))["message"], "Downline data retrieved");
    EXPECT_EQ(requests("POST", kAffiliate), 2);
    EXPECT_EQ(lastBody("POST", kAffiliate), (Json {{"depth", 2}}));
    // This is 598 s after the first GET but 299 s after the downline with a depth. The affiliate
    // answer still counts as fresh only because that POST renewed the common stamp.
    timing->now += 299'000;
    fetch(service().getReferralCode());
    EXPECT_EQ(requests("GET", kAffiliate), 1);

    // Now the stamp is exactly 300 s old. The limit itself already counts as stale, so the next
    // fetch asks again.
    timing->now += 1'000;
    fetch(service().getReferralCode());
    EXPECT_EQ(requests("GET", kAffiliate), 2);
}

// Rate limited, the stored answer is served with 429, which the provider
// takes as a refusal: the user's code, no error.
TEST_F(ApiProviderReferralTest, RateLimitedTheStoredAnswerComesWith429)
{
    auto api = demoProvider("USER-7");
    // Fills the store first: the 429 below needs an earlier answer to serve.
    ASSERT_EQ(code(await(service().fetchAffiliate())), 0);
    // At 300 s the stored answer is stale, so the next fetch goes to the backend and meets the
    // 429.
    timing->now += 300'000;
    backend.script("GET", kAffiliate, FakeAnswer::envelope(429, "Too many requests"));
    const Json limited = await(service().fetchAffiliate());
    EXPECT_EQ(code(limited), 429);
    EXPECT_EQ(limited["message"], "Rate limit exceeded. Using cached data.");
    EXPECT_EQ(limited["data"]["code"], "DEMO2026");

    // The script is still in force, so the provider gets the same 429. Its data holds DEMO2026,
    // but the provider goes by the code and shows the fallback with tier 1.
    awaitVoid(api->loadReferralCode());
    EXPECT_EQ(api->referralCode(), QStringLiteral("USER-7"));
    EXPECT_EQ(api->referralTier(), 1);
    EXPECT_FALSE(api->lastErrorText().has_value());
}

// The settings store's copies show first; an answer that cannot be used
// keeps them without an error text.
TEST_F(ApiProviderReferralTest, DownlineAndStatisticsKeepWhatIsKnown)
{
    // The stored values are unlike the catalogue's: 9 referrals against 3 and tier "3" against
    // "2". The checks below can so tell a kept figure from a loaded one.
    const Json cachedDownline = Json {{"levels", 1}, {"downline", Json::array({Json::array()})}};
    const Json cachedStats = Json {{"total_referrals", 9}, {"current_tier", "3"}};
    run(settings->cacheDownlineData(cachedDownline));
    run(settings->cacheReferralStats(cachedStats));
    auto api = demoProvider();
    backend.script("POST", kAffiliate, FakeAnswer::envelope(500, "Database unavailable"));
    awaitVoid(api->loadDownline());
    awaitVoid(api->loadReferralStats());
    EXPECT_EQ(api->downlineData(), cachedDownline);
    EXPECT_EQ(api->totalReferrals(), 9);
    EXPECT_EQ(api->currentTier(), QStringLiteral("3"));
    // referralStats() holds its values as text: the stored number 9 comes out as "9".
    EXPECT_EQ(api->referralStats().at("total_referrals"), "9");
    EXPECT_FALSE(api->lastErrorText().has_value());

    // The statistics travel with the downline.
    backend.clearScripts();
    // The refusals above were not kept as fresh answers, so this load does ask the backend and
    // replaces the stored figures.
    awaitVoid(api->loadReferralStats());
    EXPECT_EQ(api->totalReferrals(), 3);
    EXPECT_EQ(api->totalEarned(), 6850);
    EXPECT_EQ(api->pendingRewards(), 4200);
    EXPECT_EQ(api->currentTier(), QStringLiteral("2"));
    EXPECT_EQ(api->nextTier(), QStringLiteral("3"));
    EXPECT_EQ(api->referralsToNextTier(), 18);
    EXPECT_EQ(api->referralStats().at("levels"), "3");
    // Stops the test when nothing was stored, since the next line dereferences the optional.
    ASSERT_TRUE(settings->cachedReferralStats());
    EXPECT_EQ(settings->cachedReferralStats()->value("total_referrals", 0), 3);
}

// One level per case: new this month from 00:00:00 UTC on its first day.
TEST_F(ApiProviderReferralTest, NewThisMonthFromTheFirstDayInUtc)
{
    struct Case {
        const char* name;
        std::optional<const char*> createdAt;
        bool counted;
    };
    // A time without the "Z" is read as UTC, just like one with it. The fraction counts too:
    // 23:59:59.999999 still belongs to February.
    const Case cases[] = {
        {"23:59:59 on the last day before", "2026-02-28T23:59:59", false},
        {"00:00:00 on the first day", "2026-03-01T00:00:00", true},
        {"with the designator", "2026-03-01T00:00:00Z", true},
        {"the last microsecond before, with the designator", "2026-02-28T23:59:59.999999Z", false},
        {"no date: the time of loading", std::nullopt, true},
        {"later this month", "2026-03-15T11:59:59", true},
    };
    // Holds "now" at noon UTC on 15 March 2026, so the month starts at 2026-03-01T00:00:00. It has
    // to be in place before the load, because the member without a date takes the time of loading.
    const quorval::DateClockOverride clock([] { return utcTime(2026, 3, 15, 12); });
    Json levels = Json::array();
    for (const Case& c : cases) {
        // The ids start at 1 and the levels at 0, so case i has id i + 1 and is found again below
        // under level i.
        const auto id = std::int64_t(levels.size()) + 1;
        Json member = Json {{"id", id}, {"code", "QV" + std::to_string(id)}};
        if (c.createdAt)
            member["created_at"] = *c.createdAt;
        levels.push_back(Json::array({member}));
    }
    auto api = demoProvider();
    backend.scriptOnce("POST", kAffiliate, FakeAnswer::success(Json {{"levels", levels.size()}, {"downline", levels}}));
    awaitVoid(api->loadDownline());
    const auto fresh = api->downlineNewThisMonth();
    // A level without a new member is present with the count 0, not left out, so there are as many
    // entries as cases.
    ASSERT_EQ(fresh.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(fresh.at(std::int64_t(i)), cases[i].counted ? 1 : 0);
    }

    // Without a "downline" list there are no levels.
    backend.scriptOnce("POST", kAffiliate, FakeAnswer::success(Json {{"levels", 0}}));
    // A downline with a depth is asked for each time, so no cache needs clearing before this
    // second load. The levels of the first answer do not outlast it.
    awaitVoid(api->loadDownline());
    EXPECT_TRUE(api->downlineLevelCounts().empty());
    EXPECT_TRUE(api->downlineNewThisMonth().empty());
}

TEST_F(ApiProviderReferralTest, FirstCommissionRateAsAPercent)
{
    struct Case {
        Json rates;
        std::optional<std::int64_t> percent;
    };
    // Only the first rate counts, rounded to a whole percent: 0.125 gives 12.5, which becomes 13.
    // A list that is present but empty gives no percent at all.
    const Case cases[] = {
        {Json::array({0.125, 0.1}), 13},
        {Json::array({0.2}), 20},
        {Json::array(), std::nullopt},
    };
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rates.dump());
        // The service keeps the rules after a success, so without this the later cases would see
        // the first one's rates.
        service().forgetRulesForTesting();
        // A copy, so that the catalogue keeps its own rule from case to case.
        Json rule = catalogue.rule;
        rule["first_commission_rates"] = c.rates;
        backend.scriptOnce("GET", kRule, FakeAnswer::success(Json {{"rule", rule}}));
        // Without a settings store: no cached rules in the way.
        ApiProvider api(service());
        awaitVoid(api.loadReferralRules());
        EXPECT_EQ(api.firstCommissionRatePercent(), c.percent);
    }
}

// Steps on one provider: each rule answer and whether the list changed.
TEST_F(ApiProviderReferralTest, ShortDomainsReplacedOnlyWhenTheyDiffer)
{
    const Json catalogueDomains = catalogue.rule["referral_short_domains"];
    struct Step {
        const char* name;
        std::optional<Json> domains; // none: the rules are refused
        std::vector<QString> shown;
        bool notified;
    };
    const std::vector<QString> both {QStringLiteral("qv.quorval.test"), QStringLiteral("go.quorval.test")};
    const std::vector<QString> reordered {QStringLiteral("go.quorval.test"), QStringLiteral("qv.quorval.test")};
    // Each step starts from the list the one before it left, so their order matters. Entries are
    // trimmed, empty ones are dropped and a map gives its "domain", which makes the third step
    // equal to the second. The order of the domains counts as a difference, and a refusal keeps
    // the last list.
    const Step steps[] = {
        {"first load", catalogueDomains, both, true},
        {"the same", catalogueDomains, both, false},
        {"the same after trimming", Json::array({" qv.quorval.test ", "", Json {{"domain", "go.quorval.test\t"}}}),
            both, false},
        {"reordered", Json::array({"go.quorval.test", "qv.quorval.test"}), reordered, true},
        {"rules refused", std::nullopt, reordered, false},
    };
    auto api = demoProvider();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        service().forgetRulesForTesting();
        Json rule = catalogue.rule;
        if (step.domains)
            rule["referral_short_domains"] = *step.domains;
        backend.scriptOnce("GET", kRule,
            step.domains ? FakeAnswer::success(Json {{"rule", rule}}) : FakeAnswer::envelope(500, "No rule"));
        // Made anew for each step, so the count covers this one load only.
        ProviderNotes notes(*api);
        awaitVoid(api->loadReferralShortDomains());
        EXPECT_EQ(api->referralShortDomains(), step.shown);
        EXPECT_EQ(notes.count, step.notified ? 1 : 0);
    }
}

// The wallet figures belong to one account: signing out, or another
// account's user map, sets them back with the balance.
TEST_F(ApiProviderReferralTest, TheNextAccountIsNotOfferedThePreviousBalance)
{
    struct Case {
        const char* name;
        bool signOutFirst;
        const char* next;
        std::int64_t available;
    };
    // The demo account has 86'450, of which 4'200 is still clearing, so 82'250 is available.
    const Case cases[] = {
        {"signed out, then another account", true, "noor@quorval.test", 0},
        {"another account without signing out", false, "noor@quorval.test", 0},
        {"the same account again", false, fakes::FakeCatalogue::kDemoEmail, 86'450 - 4'200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto api = demoProvider();
        awaitVoid(api->loadWallet());
        ASSERT_EQ(api->availableBalance(), 86'450 - 4'200);
        ASSERT_EQ(api->clearingBalance(), 4'200);
        if (c.signOutFirst) {
            const Json answer = await(api->logout(true));
            ASSERT_EQ(code(answer), 0);
            // Signing out alone clears the figure, before another account signs in.
            EXPECT_EQ(api->availableBalance(), 0);
        }
        signInAccount(c.next);
        // The balance reads 0 in every case, even for the same account, whose available and
        // clearing figures stay.
        EXPECT_EQ(api->balance(), 0);
        EXPECT_EQ(api->availableBalance(), c.available);
        // "available" doubles as the sign that the account is unchanged: when it is not 0, the
        // 4'200 still clearing is kept as well.
        EXPECT_EQ(api->clearingBalance(), c.available ? 4'200 : 0);
    }
}
