// The shop, server and rule loads of ApiProvider against the fake
// catalogue: what loadShop fetches from each starting state, one shared and
// throttled loadShopData, the server maps and the known list kept, and the
// service's result maps.

#include "provider_test_support.h"

using namespace provider_testing;
using fakes::FakeAnswer;

namespace {

// The tests set up what memory, the settings cache and the fake backend hold, run the loads, then
// compare lists, cached copies and request counts. Time comes from a clock moved by hand, so the
// five-minute limit between shop loads is crossed without waiting. Request counts run from the
// last clearRequests, and an answer set with script stays in force until it is replaced or
// cleared, so the order of priming, clearing and loading decides what an assertion means. What one
// provider has listed reaches the next through the settings, which is why loops that make a
// provider per case empty them first.
const QString kProducts = QStringLiteral("/v1/public/product");
const QString kPublicBonuses = QStringLiteral("/v1/public/bonus");
const QString kServers = QStringLiteral("/v1/public/server");

// The period counts days: 30 is a monthly plan and 730 = 2 * 365 the two-year one. Price and
// status are fixed, since the cases differ only in which periods they hold.
Json product(const char* id, double period)
{
    return Json {{"id", id}, {"name", id}, {"price", 100}, {"period", period}, {"status", "active"}};
}

class ApiProviderCatalogueTest : public BackendProviderFixture {
protected:
    // Shared by the providers a test makes, so a list cached through one is there for the next
    // unless clearOnSignOut empties the cache.
    std::unique_ptr<quorval::SettingsProvider> settings;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        settings = loadedSettings();
    }
    void TearDown() override
    {
        // A failed ASSERT can end a test while a load is still open, so the connections go first,
        // then the settings such a load would write to, and the base fixture last.
        backend.dropConnections();
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    // The provider is attached to the settings by reference, so it has to be gone before TearDown
    // resets them; as a local of the test body it is.
    std::unique_ptr<ApiProvider> provider()
    {
        auto api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        return api;
    }

    // Product and bonus requests since the last clear (signed out: the
    // public bonus list).
    std::pair<int, int> shopRequests() const
    {
        return {backend.requestCount("POST", kProducts), backend.requestCount("POST", kPublicBonuses)};
    }

    // Milliseconds of fake time; nothing sleeps. 300'000 is five minutes, the age at which a plain
    // loadShopData fetches again.
    void advanceClockMs(std::int64_t ms) { timing->now += ms; }
};

} // namespace

TEST_F(ApiProviderCatalogueTest, LoadShopFetchesWhatMemoryAndTheCacheLack)
{
    // The lists differ in the 730-day plan alone. With it in the cache loadShop returns at once
    // and refreshes behind; without it loadShop waits for the refresh.
    const Json monthlyOnly = Json::array({product("p-cached", 30)});
    const Json withTwoYear = Json::array({product("p-cached", 30), product("p-cached-2y", 730)});
    const Json cachedBonuses = Json::array({Json {{"name", "welcome_bonus"}, {"days", 3}}});
    struct Case {
        const char* name;
        bool primed; // a finished loadShopData first: both lists in memory
        std::int64_t thenMs; // clock moved on after it
        std::optional<Json> products; // in the settings cache
        std::optional<Json> bonuses;
        // Products first, bonuses second, as in shopRequests. {1, 2} means one products request
        // and two for bonuses: the missing list is fetched, then the refresh asks for both.
        std::pair<int, int> requests; // once everything settled
        bool backgroundRefresh; // loadShop completes while the refresh runs
    };
    // The limit is inclusive: at 299'000 ms, one second short of it, nothing is sent, and at
    // exactly 300'000 the refresh is due. In the last row the plans come from the first fetch, not
    // the cache, and hold the two-year plan, so the refresh still runs behind.
    const Case cases[] = {
        {"nothing anywhere: both fetched, no refresh", false, 0, std::nullopt, std::nullopt, {1, 1}, false},
        {"both in memory, recent run: nothing", true, 299'000, std::nullopt, std::nullopt, {0, 0}, false},
        // The catalogue sells the two-year plan: the refresh runs behind.
        {"both in memory, old run: refresh", true, 300'000, std::nullopt, std::nullopt, {1, 1}, true},
        {"cached without the two-year plan: waits", false, 0, monthlyOnly, cachedBonuses, {1, 1}, false},
        {"cached with the two-year plan: background", false, 0, withTwoYear, cachedBonuses, {1, 1}, true},
        {"cached products only: bonuses, then a refresh", false, 0, monthlyOnly, std::nullopt, {1, 2}, false},
        {"cached bonuses only: products, then a refresh", false, 0, std::nullopt, cachedBonuses, {2, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A finished load leaves its products in the shared settings, so without this a later case
        // would start from the list of the one before.
        run(settings->clearOnSignOut());
        auto api = provider();
        if (c.primed) {
            awaitVoid(api->loadShopData());
            ASSERT_FALSE(api->products().empty());
            ASSERT_FALSE(api->bonuses().empty());
            advanceClockMs(c.thenMs);
        }
        if (c.products)
            run(settings->cacheProducts(*c.products));
        if (c.bonuses)
            run(settings->cacheBonuses(*c.bonuses));
        // Priming sends requests of its own. Counting from here lets the second case expect {0,
        // 0}.
        backend.clearRequests();

        awaitVoid(api->loadShop());
        // Has to be read before the wait below, after which the refresh is over in every case.
        EXPECT_EQ(api->isShopLoadInFlight(), c.backgroundRefresh);
        if (c.backgroundRefresh && c.products) {
            // Still the cached plans on show.
            EXPECT_EQ(api->products().size(), c.products->size());
        }
        // Until the refresh has ended, the counts, the stamp and the lists below could be read
        // halfway through a run.
        EXPECT_TRUE(testing_support::waitUntil([&] { return !api->isShopLoadInFlight(); }));
        EXPECT_EQ(shopRequests(), c.requests);
        // Only a loadShopData run stamps the shop.
        EXPECT_EQ(api->shopLoadedAt().has_value(), c.primed || c.products || c.bonuses);
        // Whatever was cached, the list ends up as long as the catalogue's, so the cached plans
        // were only shown in the meantime.
        EXPECT_EQ(api->products().size(), catalogue.products.size());
        EXPECT_FALSE(api->bonuses().empty());
        EXPECT_FALSE(api->lastErrorText());
    }
}

TEST_F(ApiProviderCatalogueTest, OverlappingLoadsShareOneRunAndForceStartsItsOwn)
{
    auto api = provider();
    bool first = false;
    bool second = false;
    bool forced = false;
    // Started without awaiting, so the three calls overlap. The second joins the first one's run
    // and the forced one sends its own requests, which makes two of each kind. The flags are
    // written through pointers, so they are declared before the tasks and outlive them.
    auto a = testing_support::detail::driveVoid(api->loadShopData(), &first);
    auto b = testing_support::detail::driveVoid(api->loadShopData(), &second);
    auto c = testing_support::detail::driveVoid(api->loadShopData(true), &forced);
    EXPECT_TRUE(api->isShopLoadInFlight());
    EXPECT_TRUE(testing_support::waitUntil([&] { return first && second && forced; }));
    // The shared run, then the forced one's own.
    EXPECT_EQ(shopRequests(), std::make_pair(2, 2));
    EXPECT_FALSE(api->isShopLoadInFlight());

    // The clock has not moved since the last run, so the plain load is throttled and the counts
    // stay at 2. Force ignores the limit and brings them to 3.
    awaitVoid(api->loadShopData());
    EXPECT_EQ(shopRequests(), std::make_pair(2, 2));
    awaitVoid(api->loadShopData(true));
    EXPECT_EQ(shopRequests(), std::make_pair(3, 3));
    // With the full five minutes gone, a plain load fetches again and each count goes from 3 to 4.
    advanceClockMs(300'000);
    awaitVoid(api->loadShopData());
    EXPECT_EQ(shopRequests(), std::make_pair(4, 4));
}

// With no endpoint yet, the first load searches for one, and is in flight
// meanwhile: a second load waits for that run instead of making its own.
TEST_F(ApiProviderCatalogueTest, ALoadWaitingForTheEndpointIsInFlightForTheNextCaller)
{
    auto api = provider();
    // The search finds the fake by its key check.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    // The search needs both a candidate endpoint and a key it trusts, so these are in place before
    // the first load starts it. This local hides the fixture's settings, which the provider above
    // is already attached to.
    settings.buildEndpoint = backend.apiBaseUrl();
    settings.trustedKeys = {
        {QString::fromLatin1(fakes::FakeBackend::kTestKeyId), QString::fromLatin1(fakes::FakeBackend::kTestPublicKey)}};
    quorval::BuildSettings::overrideForTesting(settings);
    backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted);
    // With a known endpoint the load would go straight to its requests, and there would be no
    // search to be caught in.
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    bool first = false;
    bool second = false;
    auto a = testing_support::detail::driveVoid(api->loadShopData(), &first);
    // The flag has to be up while the search runs. If it rose only with the first shop request,
    // the second caller would start a run of its own.
    EXPECT_TRUE(api->isShopLoadInFlight());
    auto b = testing_support::detail::driveVoid(api->loadShopData(), &second);
    EXPECT_TRUE(testing_support::waitUntil([&] { return first && second; }, std::chrono::seconds(30)));
    EXPECT_FALSE(api->isShopLoadInFlight());
}

TEST_F(ApiProviderCatalogueTest, FailedHalvesKeepTheListsAndStillStampTheRun)
{
    auto api = provider();
    awaitVoid(api->loadShopData());
    const auto products = api->products();
    const auto bonuses = api->bonuses();
    const auto cached = settings->cachedProducts();
    ASSERT_FALSE(products.empty());
    // Without this step the next plain load would be throttled and never meet the scripted
    // failures.
    advanceClockMs(300'000);

    // One half fails with an answer from the backend, the other with no answer at all, so a single
    // run covers both kinds of failure.
    backend.script("POST", kProducts, FakeAnswer::envelope(503, "Catalogue busy"));
    backend.script("POST", kPublicBonuses, FakeAnswer::closeConnection());
    // Taken after the clock moved, so it lies 300'000 ms past the first run's stamp. Equality
    // below shows that the failed run stamped the shop itself.
    const std::int64_t before = timing->now;
    ProviderNotes notes(*api);
    awaitVoid(api->loadShopData());
    EXPECT_EQ(api->shopLoadedAt(), before);
    EXPECT_EQ(api->products(), products);
    EXPECT_EQ(api->bonuses(), bonuses);
    EXPECT_EQ(settings->cachedProducts(), cached);
    EXPECT_FALSE(api->lastErrorText());
    EXPECT_EQ(notes.count, 0);

    // The failures are still scripted, but the new stamp throttles this load: a failed run is not
    // repeated before the limit has passed.
    backend.clearRequests();
    awaitVoid(api->loadShopData());
    EXPECT_EQ(shopRequests(), std::make_pair(0, 0));
}

// The shop tries a failed plan fetch again by itself while it is shown: the
// same failure again is no change, so nothing on show is drawn again.
TEST_F(ApiProviderCatalogueTest, APlanFetchFailingAgainTheSameWayNotifiesNobody)
{
    auto api = provider();
    // Bonuses fail the same way throughout, so the number of notes follows the plan message alone.
    backend.script("POST", kPublicBonuses, FakeAnswer::envelope(503, "Bonuses resting"));
    struct Case {
        const char* name;
        const char* message;
        int notes;
    };
    const Case cases[] = {
        {"first failure", "Catalogue busy", 1},
        {"the same again", "Catalogue busy", 0},
        {"another one", "Catalogue closed", 1},
    };
    // One provider goes through the cases in order, each compared with the message the last one
    // left: busy after nothing is a change, busy after busy is none, closed after busy is a change
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", kProducts, FakeAnswer::envelope(503, c.message));
        ProviderNotes notes(*api);
        // The lists are still empty, so loadShop fetches each time although the clock stands
        // still.
        awaitVoid(api->loadShop());
        EXPECT_EQ(api->productsLoadError().value_or(QString()), QString::fromLatin1(c.message));
        EXPECT_EQ(notes.count, c.notes);
    }
}

TEST_F(ApiProviderCatalogueTest, CodeZeroWithoutProductsEmptiesTheListButNotTheCache)
{
    auto api = provider();
    awaitVoid(api->loadShopData());
    const auto cached = settings->cachedProducts();
    ASSERT_TRUE(cached);
    // Code zero says success while the data is null, the mix this test is about.
    backend.script("POST", kProducts, FakeAnswer::envelope(0, "", nullptr));
    const Json result = await(service().getProducts());
    // The code stays 0 although the status says error, so a caller that looks at the code alone
    // would take this for an empty shop.
    EXPECT_EQ(result,
        (Json {{"code", 0}, {"status", "error"}, {"message", "Failed to get shop products"}, {"data", Json::array()}}));
    // Forced because the clock has not moved: a plain load would be throttled and leave the list
    // as it was.
    awaitVoid(api->loadShopData(true));
    EXPECT_TRUE(api->products().empty());
    EXPECT_EQ(settings->cachedProducts(), cached);
}

TEST_F(ApiProviderCatalogueTest, ProductsAreWrittenOutAsProductMaps)
{
    const Json result = await(service().getProducts());
    // The fallback passed to value differs from the expected one, so a missing key fails: an
    // absent code reads as -1, not 0.
    EXPECT_EQ(result.value("code", -1), 0);
    EXPECT_EQ(result.value("status", ""), "success");
    EXPECT_EQ(result.value("message", ""), "Shop products retrieved");
    // Calling back() on an empty array is undefined, so a wrong size has to end the test here.
    ASSERT_EQ(result["data"].size(), catalogue.products.size());
    const Json& twoYear = result["data"].back();
    EXPECT_EQ(twoYear.value("id", ""), "p-twoyear");
    EXPECT_EQ(twoYear.value("period", 0.0), 730.0);
    EXPECT_EQ(twoYear.value("original_price", 0), 23976);
    // A key holding null would still count as contained, so the key has to be left out altogether.
    EXPECT_FALSE(twoYear.contains("apple_sku"));
}

TEST_F(ApiProviderCatalogueTest, ServerMapsNameEachServerByCityAndCountry)
{
    // The second server carries only an id and a zone, which brings out the defaults; the third
    // lacks an addr but has a status of its own.
    const Json answer = Json::array({
        Json {{"id", 1}, {"zone", "JP"}, {"addr", "jp1.nodes.quorval.test"}, {"city", "Tokyo"}, {"country", "Japan"},
            {"premium", true}},
        Json {{"id", 2}, {"zone", "XX"}},
        Json {{"id", 3}, {"zone", "DE"}, {"city", "Frankfurt"}, {"country", "Germany"}, {"premium", false},
            {"status", "maintenance"}},
    });
    // The map's id is the zone, not the number sent: server 1 becomes JP. The name joins city and
    // country even when both are empty, which gives a bare comma and space for XX. A missing
    // premium turns into false and a missing status into active, while DE keeps its maintenance.
    const Json expected = Json::array({
        Json {{"id", "JP"}, {"country", "Japan"}, {"city", "Tokyo"}, {"zone", "JP"}, {"addr", "jp1.nodes.quorval.test"},
            {"premium", true}, {"name", "Tokyo, Japan"}, {"status", "active"}},
        Json {{"id", "XX"}, {"country", ""}, {"city", ""}, {"zone", "XX"}, {"addr", ""}, {"premium", false},
            {"name", ", "}, {"status", "active"}},
        Json {{"id", "DE"}, {"country", "Germany"}, {"city", "Frankfurt"}, {"zone", "DE"}, {"addr", ""},
            {"premium", false}, {"name", "Frankfurt, Germany"}, {"status", "maintenance"}},
    });
    backend.script("GET", kServers, FakeAnswer::success(Json {{"servers", answer}}));
    auto api = provider();
    // Set beforehand, so a load that cleared the error text would show just as one that wrote its
    // own.
    api->setLastError(QStringLiteral("an earlier failure"));
    awaitVoid(api->loadServers());
    EXPECT_EQ(Json(api->servers()), expected);
    // The cache receives the finished maps, not the answer as sent.
    EXPECT_EQ(settings->serverList(), expected);
    EXPECT_EQ(api->property("servers").toList().size(), 3);
    // Neither the shared loading flag nor the error text is touched.
    EXPECT_EQ(api->lastError(), QStringLiteral("an earlier failure"));
    EXPECT_FALSE(api->isLoading());
}

// What a failed or empty answer leaves, with and without a known list.
TEST_F(ApiProviderCatalogueTest, AnEmptyOrFailedServerAnswerKeepsTheKnownList)
{
    // Has no status key, unlike maps built from an answer, so equality below shows that the list
    // comes back as stored and is not rebuilt.
    const Json known = Json::array({Json {{"id", "GB"}, {"country", "United Kingdom"}, {"city", "London"},
        {"zone", "GB"}, {"addr", "gb1.nodes.quorval.test"}, {"premium", false}, {"name", "London, United Kingdom"}}});
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool cached;
        std::string error;
    };
    // An empty list is a valid answer and gives no error, even with nothing known. A refusal is
    // reported only when there is no known list to show instead.
    const Case cases[] = {
        {"empty list, cached", FakeAnswer::success(Json {{"servers", Json::array()}}), true, ""},
        {"empty list, nothing known", FakeAnswer::success(Json {{"servers", Json::array()}}), false, ""},
        {"refused, cached", FakeAnswer::envelope(503, "Busy"), true, ""},
        {"refused, nothing known", FakeAnswer::envelope(503, "Busy"), false, "Failed to load servers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(settings->clearOnSignOut());
        if (c.cached)
            run(settings->cacheServerList(known));
        auto api = provider();
        backend.script("GET", kServers, c.answer);
        awaitVoid(api->loadServers());
        backend.clearScripts();
        EXPECT_EQ(Json(api->servers()), c.cached ? known : Json::array());
        // In the uncached cases this would be true if an empty answer were written to the cache.
        EXPECT_EQ(settings->serverList().has_value(), c.cached);
        EXPECT_EQ(api->lastError().toStdString(), c.error);
    }
}

TEST_F(ApiProviderCatalogueTest, APremiumFlagInTextKeepsTheServerAsNotPremium)
{
    backend.script("GET", kServers,
        FakeAnswer::success(Json {{"servers",
            Json::array(
                {Json {{"id", 4}, {"zone", "AU"}, {"city", "Sydney"}, {"country", "Australia"}, {"premium", "true"}},
                    Json {{"id", 5}, {"zone", "JP"}, {"premium", true}}})}}));
    auto api = provider();
    awaitVoid(api->loadServers());
    ASSERT_EQ(api->servers().size(), 2U);
    EXPECT_EQ(api->servers()[0].value("name", ""), "Sydney, Australia");
    // Each fallback is the opposite of the expected value, so a missing key fails. The text is not
    // converted: Sydney becomes false, while the real boolean of the second server stays true.
    EXPECT_EQ(api->servers()[0].value("premium", true), false);
    EXPECT_EQ(api->servers()[1].value("premium", false), true);
    EXPECT_FALSE(api->lastErrorText());
}

TEST_F(ApiProviderCatalogueTest, ServiceResultMapsOnAnException)
{
    // No endpoint known yet: the request core throws.
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    const Json products = await(service().getProducts());
    EXPECT_EQ(products.value("code", 0), 500);
    EXPECT_EQ(products.value("status", ""), "error");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the exception text that follows may vary.
    EXPECT_EQ(products.value("message", "").rfind("Failed to get shop products: ", 0), 0U);
    EXPECT_EQ(products["data"], Json::array());
    const Json servers = await(service().getServers());
    std::vector<std::string> keys;
    for (const auto& [key, value] : servers.items())
        keys.push_back(key);
    // The order counts as well as the names: in sorted order code would come before status.
    EXPECT_EQ(keys, (std::vector<std::string> {"status", "code", "message", "servers"}));
    EXPECT_EQ(servers.value("code", 0), 500);
    EXPECT_EQ(servers.value("message", "").rfind("Failed to get servers: ", 0), 0U);
    // Null here, but an empty array in the products map, so a caller cannot read both failures in
    // the same way.
    EXPECT_TRUE(servers["servers"].is_null());

    // The provider keeps its empty lists and reports nothing, also when
    // its search for the endpoint finds none.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.buildEndpoint = QStringLiteral("https://127.0.0.1:1/v1");
    quorval::BuildSettings::overrideForTesting(settings);
    auto api = provider();
    awaitVoid(api->loadShopData());
    EXPECT_TRUE(api->products().empty());
    // The run is stamped even though no endpoint was found, just as after a failed fetch.
    EXPECT_TRUE(api->shopLoadedAt());
    EXPECT_FALSE(api->lastErrorText());
}

TEST_F(ApiProviderCatalogueTest, LoadRulesSwallowsFailuresAndTriesAgain)
{
    // The service holds the rules, not the provider, so a new provider alone would not start
    // without them.
    service().forgetRulesForTesting();
    auto api = provider();
    ProviderNotes notes(*api);
    // Covers the first request only; the second load gets the fake's usual answer.
    backend.scriptOnce("GET", QStringLiteral("/v1/public/rule"), FakeAnswer::envelope(500, "Rules unavailable"));
    awaitVoid(api->loadRules());
    EXPECT_FALSE(service().rulesResult());
    awaitVoid(api->loadRules());
    EXPECT_TRUE(service().rulesResult());
    EXPECT_EQ(notes.count, 0);
    EXPECT_FALSE(api->lastErrorText());
}
