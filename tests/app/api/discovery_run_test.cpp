// One discovery run against the fakes: each outcome with its state, its
// stored endpoint and its last log lines; refusal during a run; the launch
// counter; the second run; bad input that must leave the stored state alone.

#include "discovery_fixture.h"

#include <functional>

using namespace api_testing;

namespace {

// A URL by who serves it: 0 none, 1 the default endpoint, 2.. a candidate.
using Who = int;
// Drives whole discovery runs against the loopback fakes and checks what each leaves behind: the
// base URL, the stored seed, the failure, the published statuses and the log. A table describes
// single runs; each row prepares the store and the fakes, then one parameterized test initializes
// the manager, runs discovery and compares the outcome. The tests after the table cover what one
// run cannot show, such as overlapping calls, repeated runs and a build-time endpoint. Store
// values must be written before initialize(), and a row's changes build on the fixture's defaults,
// under which the sources answer 404 and no candidate serves a key.
constexpr Who kNone = 0;
// Lies below the fixture's first candidate label, 2, so the default endpoint cannot be mistaken
// for a candidate.
constexpr Who kInitial = 1;

// The base URL and the stored seed are checked apart because they can differ: a bypass uses the
// default endpoint, yet leaves nothing stored.
struct Expected {
    Who baseUrl = kNone;
    Who stored = kNone; // the seed stored afterwards, by candidate label
    bool offline = false;
    // Empty means that the run must end without a recorded failure, not that the failure goes
    // unchecked.
    std::optional<DiscoveryFailureReason> reason {};
    // Compared only when a reason is set; an empty value then demands a failure without detail, as
    // in the rows without a network.
    std::optional<QString> detail {};
    // The last status published by the run; the first must be discovering in every row.
    NetworkStatus status = NetworkStatus::connected;
    // Matched against the end of the log. An empty list matches any log, so such a row checks the
    // failure fields but not the closing text.
    QStringList lastLines {};
};

struct RunCase {
    const char* name;
    int openCount = 19; // stored before the run: 19 raises to 20, past the bypass
    // Written as the persisted endpoint before initialize(); kNone leaves the key unset.
    Who storedSeed = kNone;
    // Runs after SetUp and before initialize(), so it may change the fakes, the store and the
    // manager's seams. An empty function leaves the fixture's failing defaults.
    std::function<void(DiscoveryFixture&)> arrange {};
    Expected expected {};
};

// Early exits, such as a bypass or a cached endpoint that answers first, end without this line;
// runs that go through the steps end with it.
const QString kClosing = QStringLiteral("========== Discovery Process Ended ==========");

QString failedLine(const QString& failure)
{
    return QStringLiteral("========== Discovery Complete (FAILED) - Reason: ") + failure
        + QStringLiteral(" ==========");
}

// Apart from the two bypass rows, the open count is 19, which the run raises to 20, so the default
// endpoint is not tried as a shortcut. The fallback seeds are 7, 8 and 9; rows that need another
// source use labels outside that range, so a success shows where the seed came from.
const std::vector<RunCase>& runCases()
{
    static const std::vector<RunCase> cases = {
        {"cached endpoint answers first", 19, 3, [](DiscoveryFixture& f) { DiscoveryFixture::trusted(f.candidate(3)); },
            {3, 3, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("========== Discovery Complete (Cached endpoint first) ==========")}}},
        {"bypass after a failed cached probe forgets the stored seed", 5, 3,
            [](DiscoveryFixture& f) { DiscoveryFixture::trusted(f.initial); },
            {kInitial, kNone, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("Cached endpoint failed its probe and the initial endpoint verified - forgetting the "
                                "persisted endpoint"),
                    QStringLiteral("========== Discovery Bypassed (Initial Endpoint Verified) ==========")}}},
        {"bypass on a first launch", 0, kNone, [](DiscoveryFixture& f) { DiscoveryFixture::trusted(f.initial); },
            {kInitial, kNone, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("========== Discovery Bypassed (Initial Endpoint Verified) ==========")}}},
        {"no network keeps the cached endpoint", 19, 3,
            [](DiscoveryFixture& f) { f.connectivity = QStringList {QStringLiteral("none")}; },
            {3, 3, true, DiscoveryFailureReason::noNetwork, {}, NetworkStatus::offline,
                {QStringLiteral("[Step 1/7] FAILED - No network connection detected"), kClosing}}},
        {"no interface at all", 19, kNone, [](DiscoveryFixture& f) { f.connectivity = QStringList {}; },
            {kNone, kNone, true, DiscoveryFailureReason::noNetwork, {}, NetworkStatus::offline,
                {QStringLiteral("[Step 1/7] FAILED - No network connection detected"), kClosing}}},
        {"cached endpoint passes step 6 after a slow first answer", 19, 3,
            [](DiscoveryFixture& f) {
                // The one-time 503 fails the early probe of the cached endpoint, and the key route
                // answers the later one. The run therefore has to pass through the steps instead
                // of ending at the early exit.
                f.candidate(3).scriptOnce("GET", "/v1/ed25519.pub", FakeAnswer::raw(503, "busy", "text/plain"));
                DiscoveryFixture::trusted(f.candidate(3));
            },
            {3, 3, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("[Step 7/7] SUCCESS - Cached endpoint verified"),
                    QStringLiteral("========== Discovery Complete (Cached) =========="), kClosing}}},
        {"a pool seed verifies", 19, kNone,
            [](DiscoveryFixture& f) {
                // The pool lists 4 and 5, but only 5 serves a trusted key, so the run must get
                // past the failing 4 and store 5.
                f.signpostsAnswer(DiscoveryFixture::seed(4).toLatin1() + "\n" + DiscoveryFixture::seed(5).toLatin1());
                DiscoveryFixture::trusted(f.candidate(5));
            },
            {5, 5, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("[Step 7/7] Endpoint saved to cache"),
                    QStringLiteral("========== Discovery Complete (Primary) =========="), kClosing}}},
        {"a fallback verifies", 19, kNone, [](DiscoveryFixture& f) { DiscoveryFixture::trusted(f.candidate(8)); },
            {8, 8, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("[Step 7/7] SUCCESS - Fallback endpoint ") + DiscoveryFixture::seed(8)
                        + QStringLiteral(" saved to cache"),
                    QStringLiteral("========== Discovery Complete (Fallback) =========="), kClosing}}},
        {"a persisted-pool seed verifies", 19, kNone,
            [](DiscoveryFixture& f) {
                // Seed 6 is no fallback and the pool sources answer 404, so it can be found only
                // through the pool saved in the store.
                f.base.store().setString(NetworkManager::kSeedPoolKey, DiscoveryFixture::seed(6));
                DiscoveryFixture::trusted(f.candidate(6));
            },
            {6, 6, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("[Step 7/7] SUCCESS - Persisted-pool endpoint ") + DiscoveryFixture::seed(6)
                        + QStringLiteral(" saved to cache"),
                    QStringLiteral("========== Discovery Complete (Persisted pool) =========="), kClosing}}},
        {"nothing verifies with the CDN trace down", 19, 3, {},
            {kNone, kNone, true, DiscoveryFailureReason::cloudflareBlocked,
                QStringLiteral("Cloudflare CDN unreachable"), NetworkStatus::offline,
                {failedLine(QStringLiteral("DiscoveryFailure(reason: DiscoveryFailureReason.cloudflareBlocked, "
                                           "detail: Cloudflare CDN unreachable)")),
                    kClosing}}},
        {"nothing verifies with the short link down", 19, kNone,
            [](DiscoveryFixture& f) {
                // Several signposts may be down at once, and the reason names the earliest one.
                // With everything down it is the trace; once the trace answers, as here, it is the
                // short link.
                f.trace.script("GET", "/*", FakeAnswer::raw(200, "loc=NL\ncolo=AMS\n", "text/plain"));
            },
            {kNone, kNone, true, DiscoveryFailureReason::bitlyBlocked, QStringLiteral("Short link unreachable"),
                NetworkStatus::offline, {}}},
        {"nothing verifies with every pool source down", 19, kNone,
            [](DiscoveryFixture& f) {
                // The order matters: signpostsAnswer scripts the raw file too, and the 500 then
                // replaces that answer. The mirror and the proxies still give the fixture's 404,
                // so no source delivers a pool.
                f.signpostsAnswer("");
                f.raw.script("GET", "/*", FakeAnswer::raw(500, "", "text/plain"));
            },
            {kNone, kNone, true, DiscoveryFailureReason::githubBlocked, QStringLiteral("GitHub/CDN unreachable"),
                NetworkStatus::offline, {}}},
        {"nothing verifies with every signpost up", 19, kNone,
            [](DiscoveryFixture& f) { f.signpostsAnswer(DiscoveryFixture::seed(4).toLatin1()); },
            {kNone, kNone, true, DiscoveryFailureReason::serverUnreachable,
                QStringLiteral("API server verification failed"), NetworkStatus::offline, {}}},
        {"an exception without an endpoint", 19, kNone,
            [](DiscoveryFixture& f) {
                // Without co_return this lambda is an ordinary function, so the exception leaves
                // at the call itself and not when a task is awaited. It replaces the query that
                // SetUp installed, and its text becomes the failure detail.
                f.manager().setConnectivityQuery(
                    []() -> QCoro::Task<std::optional<QStringList>> { throw std::runtime_error("query broke"); });
            },
            {kNone, kNone, true, DiscoveryFailureReason::unknown, QStringLiteral("query broke"), NetworkStatus::offline,
                {QStringLiteral("ERROR - Discovery failed with exception: query broke"), kClosing}}},
        {"an exception with a cached endpoint", 19, 3,
            [](DiscoveryFixture& f) {
                // The same exception with a stored seed keeps the client connected: the cached
                // endpoint stays in use although it serves no key, and no failure is recorded.
                f.manager().setConnectivityQuery(
                    []() -> QCoro::Task<std::optional<QStringList>> { throw std::runtime_error("query broke"); });
            },
            {3, 3, false, {}, {}, NetworkStatus::connected,
                {QStringLiteral("ERROR - Discovery failed with exception: query broke"), kClosing}}},
    };
    return cases;
}

class DiscoveryRunTest : public DiscoveryFixture, public ::testing::WithParamInterface<RunCase> {
protected:
    // Expects a real server; the caller handles kNone, for which no URL exists.
    QString urlOf(Who who) const { return who == kInitial ? initial.apiBaseUrl() : candidateUrl(who); }
};

TEST_P(DiscoveryRunTest, EndsWithItsOutcome)
{
    const RunCase& c = GetParam();
    base.store().setInt(NetworkManager::kAppOpenCountKey, c.openCount);
    if (c.storedSeed != kNone)
        base.store().setString(NetworkManager::kEndpointKey, seed(c.storedSeed));
    // Calling an empty std::function would throw, and the row for the failing trace has none.
    if (c.arrange)
        c.arrange(*this);
    initialize();
    // Drops statuses published during initialize(), so that the first entry checked below belongs
    // to the run.
    published.clear();
    discover();

    const Expected& e = c.expected;
    const NetworkManager& network = manager();
    EXPECT_EQ(network.baseUrl(), e.baseUrl == kNone ? std::nullopt : std::optional<QString>(urlOf(e.baseUrl)));
    EXPECT_EQ(storedEndpoint(), e.stored == kNone ? QString() : seed(e.stored));
    EXPECT_EQ(network.offline(), e.offline);
    EXPECT_FALSE(network.discovering());
    // Has to stop the test on a mismatch, because the block below dereferences the failure
    // whenever a reason is expected.
    ASSERT_EQ(network.lastFailure().has_value(), e.reason.has_value())
        << (network.lastFailure() ? network.lastFailure()->toString().toStdString() : "");
    if (e.reason) {
        EXPECT_EQ(network.lastFailure()->reason, *e.reason);
        EXPECT_EQ(network.lastFailure()->detail, e.detail);
    }
    // front() and back() are undefined on an empty vector, so this check must be fatal.
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.front(), NetworkStatus::discovering);
    EXPECT_EQ(published.back(), e.status);
    // Without the background pre-verification, which may end after the run.
    QStringList lines = messages();
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("[Fallback] ")); });
    ASSERT_GE(lines.size(), e.lastLines.size());
    EXPECT_EQ(lines.mid(lines.size() - e.lastLines.size()), e.lastLines) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.front(), QStringLiteral("========== Starting Endpoint Discovery =========="));
    EXPECT_LE(lines.count(kClosing), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DiscoveryRunTest, ::testing::ValuesIn(runCases()), [](const ::testing::TestParamInfo<RunCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the replacement: "a persisted-pool seed verifies" becomes
        // a_persisted_pool_seed_verifies. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

class DiscoveryTest : public DiscoveryFixture { };

TEST_F(DiscoveryTest, TheBuildTimeEndpointReplacesDiscovery)
{
    struct Case {
        const char* name;
        QString endpoint;
        bool trustedKey;
        bool baseUrl;
        std::optional<QString> detail;
    };
    // The endpoints are given without a path, while the verified row expects a base URL ending in
    // /v1, so the manager has to add it.
    const std::vector<Case> cases = {
        {"verified", candidate(3).origin(), true, true, std::nullopt},
        {"fails its key check", candidate(3).origin(), false, false,
            QStringLiteral("Configured Quorval API endpoint is unreachable")},
        {"insecure", QStringLiteral("http://127.0.0.3:%1").arg(candidatePort), true, false,
            QStringLiteral("Configured Quorval API endpoint is invalid or insecure")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new manager, and the reset discards the scripted connectivity and the
        // listeners, so installSeams must follow.
        NetworkManager::resetInstanceForTesting();
        installSeams();
        // Starts from the current settings, not the compiled-in ones, to keep the fixture's CA,
        // trusted key and hosts.
        quorval::BuildSettings settings = quorval::BuildSettings::current();
        settings.buildEndpoint = c.endpoint;
        quorval::BuildSettings::overrideForTesting(settings);
        // All rows share candidate 3, so the key route served for the first row would otherwise
        // let the second one verify.
        candidate(3).removeRoute("GET", QStringLiteral("/v1/ed25519.pub"));
        if (c.trustedKey)
            trusted(candidate(3));
        // A seed that no row uses as its endpoint, stored so that any write or removal by the run
        // shows up below.
        base.store().setString(NetworkManager::kEndpointKey, seed(5));
        initialize();
        // Leaves only the run's own requests to be counted.
        candidate(3).clearRequests();
        discover();
        EXPECT_EQ(manager().baseUrl().has_value(), c.baseUrl);
        if (c.baseUrl) {
            EXPECT_EQ(manager().baseUrl(), candidateUrl(3));
        }
        EXPECT_EQ(manager().offline(), !c.baseUrl);
        EXPECT_EQ(manager().lastFailure().has_value(), c.detail.has_value());
        if (c.detail) {
            EXPECT_EQ(manager().lastFailure()->detail, c.detail);
        }
        // Never persisted, never counted, no closing line.
        EXPECT_EQ(storedEndpoint(), seed(5));
        EXPECT_FALSE(base.store().contains(NetworkManager::kAppOpenCountKey));
        EXPECT_FALSE(logged(kClosing));
        // An empty detail differs from any text, so the verified row enters this block as well.
        // Both rows over TLS must send exactly one request, and it must carry neither credentials
        // nor the platform header.
        if (c.detail != QStringLiteral("Configured Quorval API endpoint is invalid or insecure")) {
            ASSERT_EQ(candidate(3).requests().size(), 1);
            EXPECT_FALSE(candidate(3).requests().front().hasHeader("Authorization"));
            EXPECT_FALSE(candidate(3).requests().front().hasHeader("X-Platform"));
        }
    }
}

TEST_F(DiscoveryTest, ACallDuringARunIsRefusedAtOnceAndInitializeWaitsForTheRun)
{
    base.store().setInt(NetworkManager::kAppOpenCountKey, 19);
    trusted(candidate(8));
    // The unanswered trace holds the run open long enough for the calls below to overlap it.
    trace.script("GET", "/*", FakeAnswer::hang());
    initialize();
    // The task starts running at once, so discovering() is already true on the next line. It is
    // kept on the heap and deleted only after it has finished.
    auto* running = new QCoro::Task<void>(manager().discoverEndpoint());
    ASSERT_TRUE(manager().discovering());

    // Refused: returns before the run ends, with its own line.
    EXPECT_TRUE(testing_support::runTask(manager().discoverEndpoint(), milliseconds(50)));
    EXPECT_TRUE(manager().discovering());
    EXPECT_TRUE(logged(QStringLiteral("Discovery already in progress, skipping")));

    // A direct caller waits for the run's endpoint instead of going on without one.
    EXPECT_TRUE(testing_support::runTask(quorval::ApiClient::instance().initialize(), std::chrono::seconds(20)));
    EXPECT_FALSE(manager().discovering());
    EXPECT_EQ(manager().baseUrl(), candidateUrl(8));
    // One line comes from the direct call and one from ApiClient::initialize(), which is refused
    // as well but then waits for the run.
    EXPECT_EQ(messages().count(QStringLiteral("Discovery already in progress, skipping")), 2);
    EXPECT_EQ(manager().runCount(), 1);
    // The manager may report the end of the run before the task object itself is ready, so the
    // deletion waits for the latter.
    EXPECT_TRUE(testing_support::waitUntil([&] { return running->isReady(); }));
    delete running;
}

TEST_F(DiscoveryTest, TheLaunchCounterRisesOncePerProcessAndEndsTheBypassAtTwenty)
{
    struct Case {
        int stored;
        bool bypassed;
    };
    // Both endpoints verify, so the resulting base URL shows which path was taken: the default
    // endpoint for a bypass, fallback 8 for discovery.
    trusted(initial);
    trusted(candidate(8));
    // -1 stands for a missing counter and is raised to 1. 18 becomes 19, still below 20 and
    // bypassed; 19 becomes 20 and goes through discovery.
    for (const Case& c : std::vector<Case> {{-1, true}, {18, true}, {19, false}}) {
        SCOPED_TRACE(c.stored);
        // A new manager stands in for a new process, since the counter rises once for each
        // instance.
        NetworkManager::resetInstanceForTesting();
        installSeams();
        // The previous row left its raised count in the store, which would spoil the case without
        // a counter.
        base.store().remove(NetworkManager::kAppOpenCountKey);
        if (c.stored >= 0)
            base.store().setInt(NetworkManager::kAppOpenCountKey, c.stored);
        initialize();
        discover();
        const int raised = c.stored < 0 ? 1 : c.stored + 1;
        EXPECT_EQ(base.store().getInt(NetworkManager::kAppOpenCountKey).value(), raised);
        EXPECT_TRUE(logged(QStringLiteral("App open count: %1 (bypass threshold: 20)").arg(raised)));
        EXPECT_EQ(logged(QStringLiteral("Bypassing endpoint discovery for first-time user experience")), c.bypassed);
        EXPECT_EQ(manager().baseUrl(), c.bypassed ? initial.apiBaseUrl() : candidateUrl(8));
        // A second run in the same process does not count again; it drops
        // the pooled connections.
        const std::shared_ptr<quorval::TracedHttpClient> before = quorval::sharedHttpClient();
        discover();
        EXPECT_EQ(base.store().getInt(NetworkManager::kAppOpenCountKey).value(), raised);
        EXPECT_TRUE(logged(QStringLiteral("Re-run of discovery in a live process - dropping pooled connections")));
        EXPECT_NE(quorval::sharedHttpClient(), before);
        EXPECT_EQ(manager().runCount(), 2);
    }
    // The bypass's endpoint is never stored.
    EXPECT_FALSE(base.store().getString(NetworkManager::kEndpointKey).hasValue()
        && base.store().getString(NetworkManager::kEndpointKey).value() == initial.apiBaseUrl());
}

TEST_F(DiscoveryTest, ANewRunStartsWithAnEmptyLogAndKeepsWhatTheProcessFetched)
{
    base.store().setInt(NetworkManager::kAppOpenCountKey, 19);
    // Both seeds verify, and the run is expected to settle on 4 although 5 is listed first.
    signpostsAnswer(seed(5).toLatin1() + "\n" + seed(4).toLatin1());
    trusted(candidate(4));
    trusted(candidate(5));
    initialize();
    discover();
    EXPECT_TRUE(logged(QStringLiteral("[Step 1/7] SUCCESS - Network type: WiFi")));
    EXPECT_EQ(manager().baseUrl(), candidateUrl(4));
    // Kept for comparison after the second run, when no source can supply the coordinates again.
    const auto coordinates = manager().codeHostCoordinates();
    ASSERT_TRUE(manager().seedPoolText());

    // Every signpost down now, and the endpoint gone: the pool text of the
    // first run still serves.
    for (FakeBackend* server : sources())
        server->script("GET", "/*", FakeAnswer::raw(404, "", "text/plain"));
    // Candidate 4 is also the stored endpoint by now, so removing its key makes both the cached
    // probe and its pool entry fail.
    candidate(4).removeRoute("GET", QStringLiteral("/v1/ed25519.pub"));
    discover();
    EXPECT_EQ(messages().front(), QStringLiteral("========== Starting Endpoint Discovery =========="));
    EXPECT_EQ(messages().count(QStringLiteral("========== Starting Endpoint Discovery ==========")), 1);
    EXPECT_EQ(manager().codeHostCoordinates(), coordinates);
    // Shows that the pool text held in memory was used, and not the copy in the store or the
    // fallbacks. Of its two seeds only 5 still verifies, and it replaces 4 in the store.
    EXPECT_TRUE(logged(QStringLiteral("[Step 6/7] 2 candidate seed(s) from GitHub content")));
    EXPECT_EQ(manager().baseUrl(), candidateUrl(5));
    EXPECT_EQ(storedEndpoint(), seed(5));
}

} // namespace
