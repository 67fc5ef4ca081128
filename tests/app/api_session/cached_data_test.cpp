// The cached data operations: the shared 300 s stamp, forced fetches, the
// rate-limit and failure fallbacks, the combined membership and bonus load
// with its wait for a load already running, and the 30 s bonus list; and
// the caches of one account not shown to the next.

#include "session_fixture.h"

using namespace api_testing;

namespace {

// Runs ApiService's cached fetches against the fake backend, moves the manual clock between calls,
// and reads the outcome from the answers and from the number of requests the backend counted. Each
// test starts signed in as the demo account: the token and user map go into the store first,
// because the storage initialisation after them picks the session up. The parameterised suites
// below derive from this class, and their rows change the backend or the endpoint through a
// reference to it.
class CachedDataTest : public SessionFixture {
public:
    void SetUp() override
    {
        SessionFixture::SetUp();
        storeDemoSession();
        initStorage();
    }
    int count(const char* method, const char* path) const
    {
        // The method matters as much as the path: POST /commission is the history and GET
        // /commission is the stats, so the two are counted apart.
        return backend.requestCount(method, QStringLiteral("/v1") + QLatin1String(path));
    }
    // With no base URL a fetch fails before any backend answer exists, which is the "Bad state"
    // failure of the rows below. TearDown resets the network manager, so the next test does not
    // inherit this.
    static void noEndpoint() { quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt); }
};

} // namespace

TEST_F(CachedDataTest, OneStampKeepsTheWholeFamilyFreshFor300Seconds)
{
    const Json history = run(service().fetchCommissionHistory());
    ASSERT_EQ(history["code"], 0);
    EXPECT_EQ(run(service().fetchCommissionHistory()), history);
    EXPECT_EQ(count("POST", "/commission"), 1);

    timing->now += 200'000;
    // The stamp is still fresh at 200 s, but no stats are held yet, so this goes to the backend.
    ASSERT_EQ(run(service().fetchCommissionStats())["code"], 0);
    // The stats fetch renewed the stamp for the history too.
    timing->now += 200'000;
    // The history is now 400 s old but the stamp is 200 s old, so the cache answers. That hit must
    // not renew the stamp, or the next step would still find it fresh.
    run(service().fetchCommissionHistory());
    EXPECT_EQ(count("POST", "/commission"), 1);
    // The stamp is now exactly 300 s old, which already counts as stale.
    timing->now += 100'000;
    run(service().fetchCommissionHistory());
    EXPECT_EQ(count("POST", "/commission"), 2);

    // Forced: always asked.
    run(service().fetchCommissionHistory(true));
    EXPECT_EQ(count("POST", "/commission"), 3);
}

// The fallbacks of a cached fetcher, with and without a cache.
struct FallbackCase {
    const char* name;
    bool withCache;
    // Runs after the cache is filled, so the scripted answer or missing endpoint meets the forced
    // fetch and not the one that fills the cache.
    std::function<void(CachedDataTest&)> arrange;
    std::int64_t code;
    std::string message;
    // True when the answer must carry the data fetched earlier, false when its data must be null,
    // even if a cache exists.
    bool cachedData;
};

class Fallbacks : public CachedDataTest, public ::testing::WithParamInterface<FallbackCase> { };

TEST_P(Fallbacks, AnswerFromTheCacheOrPassTheFailureOn)
{
    const FallbackCase& row = GetParam();
    Json cached;
    if (row.withCache)
        cached = run(service().fetchCommissionHistory());
    row.arrange(*this);
    // Forced, because a fresh stamp would otherwise answer from the cache and the arranged failure
    // would never be reached.
    const Json answer = run(service().fetchCommissionHistory(true));
    EXPECT_EQ(answer["code"], row.code);
    // Compares the start alone: the failure rows go on with error text after "Bad state: ".
    EXPECT_TRUE(answer["message"].get<std::string>().starts_with(row.message)) << answer["message"];
    if (row.cachedData) {
        EXPECT_EQ(answer["data"], cached["data"]);
    } else {
        EXPECT_TRUE(answer["data"].is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Fallbacks,
    ::testing::Values(FallbackCase {"RateLimitedWithCache", true,
                          [](CachedDataTest& t) {
                              t.backend.script(
                                  "POST", "/v1/commission", FakeAnswer::envelope(429, "Too many requests"));
                          },
                          429, "Rate limit exceeded. Using cached data.", true},
        FallbackCase {"RateLimitedWithoutCache", false,
            [](CachedDataTest& t) {
                t.backend.script("POST", "/v1/commission", FakeAnswer::envelope(429, "Too many requests"));
            },
            429, "Too many requests", false},
        FallbackCase {"RateLimitInTheMessage", true,
            [](CachedDataTest& t) {
                t.backend.script("POST", "/v1/commission", FakeAnswer::envelope(503, "Rate Limit reached"));
            },
            429, "Rate limit exceeded. Using cached data.", true},
        FallbackCase {"FailureWithCache", true, [](CachedDataTest&) { CachedDataTest::noEndpoint(); }, 500,
            "Failed to fetch commission history: Bad state: ", true},
        FallbackCase {"FailureWithoutCache", false, [](CachedDataTest&) { CachedDataTest::noEndpoint(); }, 500,
            "Failed to fetch commission history: Bad state: ", false},
        FallbackCase {"BackendErrorKeepsTheCache", true,
            [](CachedDataTest& t) {
                // The backend did answer here, so its code and message pass through with null data
                // although the cache is filled. The missing endpoint, in contrast, falls back to
                // the cache.
                t.backend.script("POST", "/v1/commission", FakeAnswer::envelope(500, "down", nullptr, 500));
            },
            500, "down", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CachedDataTest, AFailureWithACacheNamesTheCacheAndTheWrapperHandsOutNoData)
{
    run(service().fetchCommissionHistory());
    noEndpoint();
    const Json fetched = run(service().fetchCommissionHistory(true));
    EXPECT_TRUE(fetched["message"].get<std::string>().ends_with(". Using cached data."));
    // The wrapper repeats the code and message of the fetch but drops the cached data, so its
    // callers see a plain failure.
    const Json wrapped = run(service().getCommissionHistory(true));
    EXPECT_EQ(wrapped["code"], 500);
    EXPECT_EQ(wrapped["message"], fetched["message"]);
    EXPECT_TRUE(wrapped["data"].is_null());
}

TEST_F(CachedDataTest, WithoutATokenNothingIsSent)
{
    run(service().logout(true));
    // Drops what was recorded up to and including the logout, so the counts below start from zero.
    backend.clearRequests();
    const Json answer = run(service().fetchCommissionStats());
    EXPECT_EQ(answer, Json({{"code", 401}, {"message", "Authentication required"}, {"data", nullptr}}));
    EXPECT_EQ(run(service().loadAuthenticatedData())["message"], "Not authenticated");
    // Signed out, the bonus list comes from the public endpoint, so this call does send a request.
    run(service().getBonuses());
    EXPECT_EQ(count("GET", "/bonus"), 0);
    EXPECT_EQ(count("POST", "/public/bonus"), 1);
    EXPECT_EQ(count("POST", "/commission") + count("GET", "/commission"), 0);
}

TEST_F(CachedDataTest, ASecondCombinedLoadWaitsForTheFirstThenAnswersAlreadyLoading)
{
    std::vector<std::string> ended;
    // The coroutine reaches its captures through this lambda object, so the lambda needs a name
    // that outlives both loads; a temporary would leave them dangling.
    const auto load = [&]() -> QCoro::Task<> {
        const Json answer = co_await service().loadAuthenticatedData(false);
        ended.push_back(answer["message"].get<std::string>());
    };
    auto first = load();
    // QCoro tasks start at the call, so the first load is already under way when this one begins.
    auto second = load();
    EXPECT_TRUE(testing_support::waitUntil([&] { return ended.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(ended, (std::vector<std::string> {"Authenticated data loaded", "Already loading"}));
    EXPECT_EQ(count("GET", "/member"), 1);
    EXPECT_TRUE(service().authDataLoaded());
    EXPECT_EQ(run(service().loadAuthenticatedData())["message"], "Using cached auth data");
    EXPECT_TRUE(base.store().contains(ApiService::kBonusStatusKey));
}

TEST_F(CachedDataTest, AFailedBonusAnswerRenewsOnlyTheMembership)
{
    backend.script("GET", "/v1/bonus", FakeAnswer::envelope(500, "down", nullptr, 500));
    // Taken before the load, so the check holds whatever status the session started with.
    const std::optional<Json> bonusBefore = service().bonusStatus();
    EXPECT_EQ(run(service().loadAuthenticatedData())["message"], "Authenticated data loaded");
    EXPECT_TRUE(service().membershipResult().has_value());
    EXPECT_EQ(service().bonusStatus(), bonusBefore);
    EXPECT_FALSE(service().authDataLoaded());
    EXPECT_FALSE(service().isRecentlyFetched());
}

TEST_F(CachedDataTest, TheBonusListOfTheCombinedLoadLasts30Seconds)
{
    run(service().loadAuthenticatedData());
    timing->now += 30'000;
    EXPECT_TRUE(service().cachedBonusList().has_value());
    // The list is still held at exactly 30,000 ms and gone at 30,001, unlike the shared stamp,
    // which is stale at exactly its limit.
    timing->now += 1;
    EXPECT_FALSE(service().cachedBonusList().has_value());
}

// A wall clock set back an hour keeps no cache fresh for that hour: the
// shared stamp and the bonus list go stale by the time that passed.
TEST_F(CachedDataTest, TheCachesAgeByTheTimeThatPassedWhateverTheWallClockSays)
{
    run(service().loadAuthenticatedData());
    ASSERT_TRUE(service().isRecentlyFetched());
    // An age taken from the wall clock would now be minus one hour, and both caches would look
    // fresh until it caught up.
    timing->wallShift = -3'600'000;
    EXPECT_TRUE(service().cachedBonusList().has_value());
    EXPECT_TRUE(service().isRecentlyFetched());
    timing->now += 30'001;
    EXPECT_FALSE(service().cachedBonusList().has_value());
    // Together with the 30,001 ms above this makes 300,001 ms, past the 300 s of the stamp.
    timing->now += 270'000;
    EXPECT_FALSE(service().isRecentlyFetched());
}

// The caches hold one account's data: a session saved for another account
// empties them; the same account keeps them.
struct OwnerCase {
    const char* name;
    bool otherAccount;
    // GET /commission requests over the whole test, the first fetch included: 1 means the second
    // came from the cache, 2 that it was asked again.
    int statsRequests;
};

class CacheOwner : public CachedDataTest, public ::testing::WithParamInterface<OwnerCase> { };

TEST_P(CacheOwner, DecidesWhetherTheCachesStay)
{
    run(service().loadAuthenticatedData());
    run(service().fetchCommissionStats());
    const std::string email = GetParam().otherAccount ? FakeCatalogue::kAdminEmail : FakeCatalogue::kDemoEmail;
    fakes::CatalogueAccount* next = catalogue.accountByEmail(email);
    // Both rows sign in again and replace the session; what differs is the account id, and the
    // save that follows decides by it.
    service().setSessionForTesting(QString::fromStdString(catalogue.signIn(next->id)),
        Json {{"id", std::to_string(next->id)}, {"status", "active"}});
    run(service().saveSession());
    EXPECT_EQ(service().bonusStatus().has_value(), !GetParam().otherAccount);
    // The stored copy must go along with the one in memory, or the next account could read it
    // back.
    EXPECT_EQ(base.store().contains(ApiService::kBonusStatusKey), !GetParam().otherAccount);
    run(service().fetchCommissionStats());
    // The clock has not moved since the first fetch, so a second request comes from the emptied
    // cache and not from an old stamp.
    EXPECT_EQ(count("GET", "/commission"), GetParam().statsRequests);
}

INSTANTIATE_TEST_SUITE_P(Sessions, CacheOwner,
    ::testing::Values(OwnerCase {"SameAccount", false, 1}, OwnerCase {"AnotherAccount", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });
