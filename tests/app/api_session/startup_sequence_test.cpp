// The start-up sequence and its batch against the fake backend: shared,
// skipped and forced runs; the batch's answers and the single requests
// that fill in for it; the 24 h memory of endpoints without it; the key
// check; and the start of a second run of the client.

#include "session_fixture.h"

#include "app/core/log_capture.h"
#include "core/startup_trace.h"

using namespace api_testing;
using quorval::BootstrapResult;
using quorval::NetworkManager;

namespace {

constexpr std::int64_t kHourMs = 3'600'000;

// One entry of a batch answer. The status belongs to the section and is separate from the HTTP
// status of the batch, so one section can fail inside a successful answer; the body is a complete
// envelope of its own.
Json section(const Json& body, int status = 200)
{
    return Json {{"status", status}, {"body", body}};
}

Json envelope(const Json& data)
{
    return Json {{"code", 0}, {"message", "ok"}, {"data", data}};
}

// The envelopes nest: the batch's own data holds "sections", and each section's body holds another
// code, message and data.
FakeAnswer sections(const Json& map)
{
    return FakeAnswer::success(Json {{"sections", map}});
}

class StartupTest : public SessionFixture {
public:
    // A signed-in session in memory (and on the fake), as after a sign-in.
    std::string signIn()
    {
        // The token is issued by the fake and then set in the service, so requests sent with it
        // are accepted. Nothing is stored, which keeps these tests apart from those that restore a
        // session.
        fakes::CatalogueAccount* demo = catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
        const std::string token = catalogue.signIn(demo->id);
        service().setSessionForTesting(QString::fromStdString(token), Json {{"id", std::to_string(demo->id)}});
        return token;
    }

    // The flag decides whether the signing key is checked in this run. The wait is bounded at 20
    // seconds, so a batch that never finishes fails the test.
    BootstrapResult batch(bool verifyKey)
    {
        return run(client().runBootstrapBatch(verifyKey), std::chrono::seconds(20));
    }

    // Adds the "/v1" prefix, so the tests name paths as the client does.
    int count(const char* method, const char* path) const
    {
        return backend.requestCount(method, QStringLiteral("/v1") + QLatin1String(path));
    }

    // Shared answers are keyed by method and path without the "/v1" prefix, for example "GET
    // /public/server".
    bool shared(const char* key) const { return client().sharedResponses().entries().contains(key); }

    // Waits until the single start-up requests have all arrived.
    bool singlesArrive(bool withUser)
    {
        // Asks for at least one request each, not exactly one. The user-bound paths matter only
        // with withUser set, as they need a token.
        return testing_support::waitUntil([&] {
            const bool open = count("POST", "/public/product") >= 1 && count("GET", "/public/server") >= 1;
            const bool bound = count("POST", "/user") >= 1 && count("GET", "/member") >= 1
                && count("GET", "/bonus") >= 1 && count("GET", "/notices/unread-count") >= 1;
            return open && (!withUser || bound);
        });
    }
};

} // namespace

TEST_F(StartupTest, TwoCallsShareOneRunAThirdSoonAfterDoesNothingAndAForcedOneRuns)
{
    initStorage();
    const QFuture<void> first = service().runStartupSequence();
    const QFuture<void> second = service().runStartupSequence();
    wait(first);
    // Waiting for the first run is enough to finish the second, because both calls were given the
    // same run.
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(count("POST", "/bootstrap"), 1);
    EXPECT_TRUE(service().lastStartupSuccess().has_value());

    // Moves the test clock by 10 s, which is inside the 30 s quiet time. The plain call comes back
    // already finished, and only the forced one raises the batch count from 1 to 2.
    timing->now += 10'000;
    const QFuture<void> quiet = service().runStartupSequence();
    EXPECT_TRUE(quiet.isFinished());
    wait(service().forceStartupSequence());
    EXPECT_EQ(count("POST", "/bootstrap"), 2);

    // Past 30 s a plain call runs again.
    timing->now += 31'000;
    wait(service().runStartupSequence());
    EXPECT_EQ(count("POST", "/bootstrap"), 3);
}

TEST_F(StartupTest, ASecondStartSendsOnlyTheKeyCheckAndOneBatch)
{
    storeDemoSession();
    initStorage();
    ASSERT_TRUE(service().sessionRestored());
    quorval::StartupTrace::instance().reset();
    // Drops what the start itself sent, so the exact list compared below holds only the requests
    // of the sequence.
    backend.clearRequests();

    wait(service().runStartupSequence());
    EXPECT_EQ(requestLines(), QStringList({"GET /ed25519.pub", "POST /bootstrap"}));
    const Json asked = backend.requestsTo("POST", "/v1/bootstrap").value(0).json().value_or(Json());
    EXPECT_EQ(asked["sections"], Json::array({"user", "member", "bonus", "notices_unread", "product", "server"}));
    // The session check took the batch's user section.
    ASSERT_TRUE(service().currentUser().has_value());
    EXPECT_TRUE(service().currentUser()->contains("email"));
    EXPECT_FALSE(service().restoredUser().has_value());
    const auto& marks = quorval::StartupTrace::instance().firstSeen();
    for (const char* label : {"start-up sequence begin", "endpoint settled", "session refreshed"})
        EXPECT_TRUE(marks.contains(QString::fromLatin1(label))) << label;
}

TEST_F(StartupTest, WithoutATokenTheBatchAsksForTheKeyAndThePublicSectionsOnly)
{
    initStorage();
    EXPECT_TRUE(batch(true).verified);
    const Json asked = backend.requestsTo("POST", "/v1/bootstrap").value(0).json().value_or(Json());
    // The four user-bound sections are left out without a token. The key travels inside the batch
    // here, which is why no separate key request is expected below.
    EXPECT_EQ(asked["sections"], Json::array({"ed25519_pub", "product", "server"}));
    EXPECT_EQ(count("GET", "/ed25519.pub"), 0);
    EXPECT_TRUE(shared("GET /public/server"));
}

// The shapes of a batch answer: what is remembered, what is fetched singly,
// and whether the next run sends the batch again.
struct BatchCase {
    const char* name;
    // A function and not a finished answer, so the answer is built when the test runs.
    std::function<FakeAnswer()> answer;
    bool remembered;
    // Kept by the client itself, apart from the remembered endpoints that the network manager
    // holds.
    bool unreachable;
    bool sentAgain;
};

class BatchShapes : public StartupTest, public ::testing::WithParamInterface<BatchCase> { };

TEST_P(BatchShapes, DecideTheMemoryAndTheSingleRequests)
{
    const BatchCase& shape = GetParam();
    initStorage();
    signIn();
    backend.script("POST", "/v1/bootstrap", shape.answer());

    // No key check was asked for, so a failing batch does not make the result unverified.
    EXPECT_TRUE(batch(false).verified);
    const QString base = backend.apiBaseUrl();
    EXPECT_EQ(NetworkManager::instance().isBootstrapUnsupported(base), shape.remembered);
    EXPECT_EQ(client().batchFailedEndpoints().contains(base), shape.unreachable);
    // Every section the batch did not bring is asked for singly.
    EXPECT_TRUE(singlesArrive(true));

    // This is past the shared answers' life but far short of 24 h. A second batch is therefore
    // held back only by one of the two memories, and not by answers still being fresh.
    timing->now += 31'000; // past the shared answers' 30 s
    batch(false);
    EXPECT_EQ(count("POST", "/bootstrap"), shape.sentAgain ? 2 : 1);
}

// 404, 405, 501 and a success without "sections" are read as an endpoint that has no batch, and
// are remembered. A 500 is read as a passing fault, so the batch is sent again. No answer at all
// leaves no lasting memory but still stops the next batch, through the client's list of failed
// endpoints.
INSTANTIATE_TEST_SUITE_P(Answers, BatchShapes,
    ::testing::Values(
        BatchCase {"NotFound", [] { return FakeAnswer::envelope(404, "Not found", nullptr, 404); }, true, false, false},
        BatchCase {"MethodNotAllowed", [] { return FakeAnswer::raw(405, "{}"); }, true, false, false},
        BatchCase {"NotImplemented", [] { return FakeAnswer::raw(501, R"({"code":501})"); }, true, false, false},
        BatchCase {"NoSections",
            [] {
                return FakeAnswer::success(Json {{"other", 1}});
            },
            true, false, false},
        BatchCase {"ServerError", [] { return FakeAnswer::envelope(500, "boom", nullptr, 500); }, false, false, true},
        BatchCase {"NoAnswer", [] { return FakeAnswer::hang(); }, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, APartialBatchPrefillsItsSectionsAndFetchesTheRest)
{
    initStorage();
    signIn();
    const Json servers = envelope(Json {{"servers", Json::array()}});
    const Json products = envelope(Json {{"products", Json::array()}, {"total", 0}});
    // The member section is present but has status 500, so it counts as not delivered and is
    // fetched singly along with the sections that are missing altogether.
    backend.script("POST", "/v1/bootstrap",
        sections(Json {{"server", section(servers)}, {"product", section(products)},
            {"member", section(envelope(nullptr), 500)}}));

    batch(false);
    EXPECT_TRUE(shared("GET /public/server"));
    EXPECT_TRUE(shared("POST /public/product"));
    EXPECT_TRUE(testing_support::waitUntil([&] {
        return count("GET", "/member") == 1 && count("POST", "/user") == 1 && count("GET", "/bonus") == 1
            && count("GET", "/notices/unread-count") == 1;
    }));
    // Checked after the other single requests have arrived, so a needless request for these two
    // would have had its chance to show up.
    EXPECT_EQ(count("GET", "/public/server"), 0);
    EXPECT_EQ(count("POST", "/public/product"), 0);

    // Handed out without a request for 30 s, then asked for again.
    const auto first = call("GET", "/public/server", {.cacheable = true});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(count("GET", "/public/server"), 0);
    // One millisecond past the 30,000 ms for which the shared answer is handed out.
    timing->now += 30'001;
    call("GET", "/public/server", {.cacheable = true});
    EXPECT_EQ(count("GET", "/public/server"), 1);
}

TEST_F(StartupTest, TheMemoryLasts24HoursAndAnEntryFarAheadIsDropped)
{
    initStorage();
    NetworkManager& network = NetworkManager::instance();
    const QString base = backend.apiBaseUrl();
    network.rememberBootstrapUnsupported(base);
    EXPECT_TRUE(network.isBootstrapUnsupported(base));
    batch(false);
    EXPECT_EQ(count("POST", "/bootstrap"), 0);

    // Exactly the full term, 24 times 3,600,000 or 86,400,000 ms: the entry has already ended at
    // that moment, not one step later.
    timing->now += 24 * kHourMs;
    EXPECT_FALSE(network.isBootstrapUnsupported(base));
    EXPECT_TRUE(network.loadBootstrapUnsupported().contains(base)) << "an ended entry stays until the next remember";

    // 30 h ahead cannot come from this client: dropped, and the batch goes out.
    store(NetworkManager::kBootstrapUnsupportedKey,
        QString::fromStdString(Json {{base.toStdString(), timing->now + 30 * kHourMs}, {"x", "text"}}.dump()));
    shell_testing::LogCapture log("NetworkManager");
    batch(false);
    EXPECT_EQ(count("POST", "/bootstrap"), 1);
    EXPECT_TRUE(log.contains("[Bootstrap] Dropping a \"no bootstrap\" memory that ends implausibly far in the future"));
    // The value also held an entry with text where a time belongs. Neither is kept, so the whole
    // key disappears from storage.
    EXPECT_FALSE(stored(NetworkManager::kBootstrapUnsupportedKey).has_value());
}

TEST_F(StartupTest, AnUnansweredBatchShortensTheKeyCheckTo4Seconds)
{
    initStorage();
    signIn();
    backend.script("POST", "/v1/bootstrap", FakeAnswer::hang());
    EXPECT_TRUE(batch(true).verified);
    // The attempt limits in the order they were used: the batch's 8 s first, then the single key
    // check's 4 s. Both are read from the recorded waits, so the test does not measure elapsed
    // time.
    const auto limits = timing->waitsOf(ApiWait::attemptLimit);
    ASSERT_GE(limits.size(), 2u);
    EXPECT_EQ(limits[0], milliseconds(8'000));
    EXPECT_EQ(limits[1], milliseconds(4'000));
    EXPECT_EQ(count("GET", "/ed25519.pub"), 1);
    // Once the key passed, the sections are fetched singly.
    EXPECT_TRUE(singlesArrive(true));
}

// A key section that fails its check is checked again singly; the single
// check decides, and a failure drops every shared answer.
struct KeyCase {
    const char* name;
    bool singlePasses;
};

class KeyChecks : public StartupTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(KeyChecks, DecideWhatIsKept)
{
    initStorage();
    // The id is the fake's own test key id, so the section looks like the expected key and has to
    // be turned down on its content.
    const Json badKey = envelope(Json {{"id", FakeBackend::kTestKeyId}, {"key", "bm90LXRoZS1rZXk="}});
    const Json servers = envelope(Json {{"servers", Json::array()}});
    backend.script(
        "POST", "/v1/bootstrap", sections(Json {{"ed25519_pub", section(badKey)}, {"server", section(servers)}}));
    // Makes the single check fail too. In the other row the fake keeps serving a key that passes.
    if (!GetParam().singlePasses)
        backend.serveKey(FakeBackend::KeyAnswer::untrusted);

    const BootstrapResult result = batch(true);
    EXPECT_EQ(result.verified, GetParam().singlePasses);
    EXPECT_EQ(count("GET", "/ed25519.pub"), 1);
    // The server section came in the same answer as the bad key, so it is kept only if the single
    // check clears the endpoint.
    EXPECT_EQ(shared("GET /public/server"), GetParam().singlePasses);
    if (!GetParam().singlePasses) {
        EXPECT_TRUE(client().sharedResponses().entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Single, KeyChecks, ::testing::Values(KeyCase {"Passes", true}, KeyCase {"Fails", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AUserSectionArrivingAfterTheTokenChangedIsNotShared)
{
    initStorage();
    signIn();
    // The answer is built at once but delivered after 400 ms, while the timer below changes the
    // token at 100 ms. The batch is thus sent under one token and answered under another.
    backend.script("POST", "/v1/bootstrap", [&] {
        FakeAnswer answer = FakeAnswer::success(Json {{"sections",
            Json {{"user", section(envelope(Json {{"id", "1"}}))},
                {"server", section(envelope(Json {{"servers", Json::array()}}))}}}});
        return answer.after(milliseconds(400));
    }());
    QTimer::singleShot(100, [&] { client().setToken(std::string("qv_someone_else")); });
    batch(false);
    EXPECT_FALSE(shared("POST /user"));
    // The server section is public and not bound to a token, so the change does not affect it.
    EXPECT_TRUE(shared("GET /public/server"));
    // Nor is it fetched singly under the new token.
    EXPECT_EQ(count("POST", "/user"), 0);
}

TEST_F(StartupTest, OnACachedEndpointTheBatchIsDiscoverysProbeAndCarriesTheKeyCheck)
{
    // No build-time endpoint: discovery asks the cached endpoint first,
    // with the batch as its probe.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.buildEndpoint.clear();
    quorval::BuildSettings::overrideForTesting(settings);
    // Keeps this limit at its full length, so that the batch can answer as the probe before the
    // cached endpoint is judged slow.
    timing->scale[ApiWait::cachedEndpointSlow] = 1.0;
    timing->scale[ApiWait::seedPoolRefresh] = 100.0; // not within the test
    storeDemoSession();
    initStorage();
    backend.clearRequests();

    wait(service().runStartupSequence());
    // One request does three jobs: it settles the endpoint, brings the key and fills the sections.
    // A separate key request would show up in this list.
    EXPECT_EQ(requestLines(), QStringList({"POST /bootstrap"}));
    const Json asked = backend.requestsTo("POST", "/v1/bootstrap").value(0).json().value_or(Json());
    EXPECT_EQ(asked["sections"].front(), "ed25519_pub");
    EXPECT_EQ(run(service().checkAuth(true))["message"], "Authentication valid");
    EXPECT_TRUE(service().lastStartupSuccess().has_value());
}
