// The signposts' answers, the seed-pool race, the pool's clean-up and
// storage, the key check, the candidate order rule, the fallbacks and the
// background refresh, against the fakes on a scaled clock.

#include "discovery_fixture.h"

using namespace api_testing;
using KeyAnswer = fakes::FakeBackend::KeyAnswer;
using MaybeText = std::optional<QString>;

namespace {

// Runs endpoint discovery against local fake servers and checks each stage: reading a signpost's
// answer, racing the sources for a pool of seeds, cleaning and storing that pool, checking a
// candidate's key, choosing among candidates, falling back, and refreshing the pool later. A test
// scripts the servers, drives the manager and then judges by its base URL, its log, the store and
// the requests the servers saw. Servers and store live through a whole test while the manager is
// often reset per table row, so rows clear what the one before left on them.
class SeedPoolTest : public DiscoveryFixture {
protected:
    // Everything fails but what a test scripts; counted past the bypass.
    void runWithoutEndpoint()
    {
        // The count is written before the manager starts; 19 is one short of the bypass threshold
        // of 20 in the compiled-in settings.
        base.store().setInt(NetworkManager::kAppOpenCountKey, 19);
        initialize();
        discover();
    }
    static QByteArray lines(const QStringList& seeds) { return seeds.join(QLatin1Char('\n')).toLatin1(); }
    static QByteArray seedOfLabel(const QByteArray& label) { return label.toBase64(); }
};

TEST_F(SeedPoolTest, AddressesAreMaskedAndTheTracePageIsRead)
{
    // IPv4 keeps three parts and hides the last, and an address with colons hides its last group.
    // Anything else, such as three or five dotted parts, is hidden altogether instead of being
    // shown in part.
    EXPECT_EQ(NetworkManager::maskAddress(QStringLiteral("192.0.2.17")), QStringLiteral("192.0.2.*"));
    EXPECT_EQ(NetworkManager::maskAddress(QStringLiteral("2001:db8::1")), QStringLiteral("2001:db8::*"));
    EXPECT_EQ(NetworkManager::maskAddress(QStringLiteral("1.2.3")), QStringLiteral("***"));
    EXPECT_EQ(NetworkManager::maskAddress(QStringLiteral("1.2.3.4.5")), QStringLiteral("***"));

    struct Case {
        int status;
        QByteArray body;
        std::optional<QString> result;
    };
    // The result is the most telling part of the page: country with data centre, else the masked
    // address, else just "OK". When a key occurs twice the later line wins, so DE followed by NL
    // gives "NL (FRA)". A status other than 200 gives no result, even with a readable body.
    const std::vector<Case> cases = {
        {200, "fl=1\nip=192.0.2.7\nloc=NL\ncolo=AMS\n", QStringLiteral("NL (AMS)")},
        {200, "ip=192.0.2.7\nloc=NL\n", QStringLiteral("IP: 192.0.2.*")},
        {200, "ip=2001:db8::5\r\n", QStringLiteral("IP: 2001:db8::*")},
        {200, "loc=DE\ncolo=FRA\nloc=NL\n", QStringLiteral("NL (FRA)")},
        {200, "h=cdn.example.test\n", QStringLiteral("OK")},
        {503, "loc=NL\ncolo=AMS\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        trace.script("GET", "/*", FakeAnswer::raw(c.status, c.body, "text/plain"));
        // The outer optional says whether the task finished within the test's limit, the inner one
        // whether the trace found anything; comparing both keeps a hung task from passing as an
        // empty result.
        EXPECT_EQ(testing_support::runTask(manager().traceCdn()), std::optional<MaybeText>(c.result));
    }
    trace.script("GET", "/*", FakeAnswer::hang());
    // The server does not answer, yet the task has to finish with an empty result, so the
    // manager's own limit ends the request.
    EXPECT_EQ(testing_support::runTask(manager().traceCdn()), std::optional<MaybeText>(MaybeText()));
}

TEST_F(SeedPoolTest, TheRawFileUrlGivesTheCoordinates)
{
    using Coordinates = quorval::CodeHostCoordinates;
    const QString host = QStringLiteral("https://") + hostOf(raw);
    const Coordinates earlier {QStringLiteral("o"), QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("f")};
    struct Case {
        QString url;
        Coordinates expected;
    };
    // The path is read as owner, repository, branch and file, where the file may hold slashes. A
    // "refs/heads/" before the branch is dropped, but "refs" without "heads" is itself the branch.
    // With no file part, or on another host, the earlier coordinates stay.
    const std::vector<Case> cases = {
        {host + QStringLiteral("/quorval/assets/main/api/endpoint.txt"),
            {QStringLiteral("quorval"), QStringLiteral("assets"), QStringLiteral("main"),
                QStringLiteral("api/endpoint.txt")}},
        {host + QStringLiteral("/quorval/assets/refs/heads/release/api/endpoint.txt"),
            {QStringLiteral("quorval"), QStringLiteral("assets"), QStringLiteral("release"),
                QStringLiteral("api/endpoint.txt")}},
        {host + QStringLiteral("/quorval/assets/refs/seeds.txt"),
            {QStringLiteral("quorval"), QStringLiteral("assets"), QStringLiteral("refs"), QStringLiteral("seeds.txt")}},
        {host + QStringLiteral("/quorval/assets/main"), earlier},
        {QStringLiteral("https://elsewhere.example.test/quorval/assets/main/api/endpoint.txt"), earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        NetworkManager::resetInstanceForTesting();
        // Known coordinates are set first, so that a URL that is ignored can be told from one that
        // is parsed into empty values.
        manager().parseRawContentUrl(host + QStringLiteral("/o/r/b/f"));
        manager().parseRawContentUrl(c.url);
        EXPECT_EQ(manager().codeHostCoordinates(), c.expected);
        // The header stands fifth from the end and the file line is last, so both are checked by
        // position, for ignored URLs as well.
        EXPECT_EQ(
            messages().mid(messages().size() - 5, 1), QStringList {QStringLiteral("[Step 4/7] Parsed GitHub URL:")});
        EXPECT_EQ(lastLine(), QStringLiteral("[Step 4/7]   File: ") + *c.expected.file);
    }
}

TEST_F(SeedPoolTest, AShortLinkWithoutAnAbsoluteHttpsLocationCountsAsNoRedirect)
{
    // A plain-HTTP copy of the seed file: fetching it would let anyone on
    // the path choose the pool that is persisted.
    FakeBackend plain;
    // Port 0 lets the system choose a free port, and the missing identity makes this server speak
    // plain HTTP.
    ASSERT_NE(plain.listen(0, std::nullopt), 0);
    plain.script("GET", "/*", FakeAnswer::raw(200, seed(4).toLatin1(), "text/plain"));
    // The two servers hand out different seeds, so the pool text below tells which of them was
    // read.
    raw.script("GET", "/*", FakeAnswer::raw(200, seed(5).toLatin1(), "text/plain"));
    struct Case {
        QString location;
        bool used;
    };
    const std::vector<Case> cases = {
        {plain.origin() + rawPath(), false},
        {QStringLiteral("//127.0.0.1:%1").arg(plain.port()) + rawPath(), false},
        {rawPath(), false},
        {QStringLiteral("ftp://127.0.0.1/seeds"), false},
        {QStringLiteral("https://"), false},
        {QString(), false},
        {rawUrl(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        NetworkManager::resetInstanceForTesting();
        initialize();
        redirectTo(c.location.isEmpty() ? QString() : c.location);
        const auto redirect = testing_support::runTask(manager().resolveShortLink());
        ASSERT_TRUE(redirect);
        EXPECT_EQ(redirect->has_value(), c.used);
        EXPECT_EQ(manager().redirectUrl().has_value(), c.used);
        // Without a redirect the pool still arrives, from the same raw server through its
        // compiled-in address. The source name in the result is what tells the two ways apart.
        EXPECT_EQ(testing_support::runTask(manager().fetchSeedPool(), std::chrono::seconds(10)),
            std::optional<MaybeText>(
                c.used ? QStringLiteral("GitHub Raw (Short link)") : QStringLiteral("GitHub Raw (compiled-in)")));
        EXPECT_EQ(manager().seedPoolText(), seed(5));
        EXPECT_TRUE(manager().seedPoolFirstParty());
        // Checked on every row: the plain server must not be contacted at all, not merely have its
        // answer thrown away.
        EXPECT_EQ(plain.requests().size(), 0);
    }
}

TEST_F(SeedPoolTest, TheRawFileAtOnePointFiveSecondsBeatsAProxyAtPointTwoButNotAtTwoPointFive)
{
    // Scaled by a quarter: the proxy answers at 50 ms and waits 500 ms for
    // the raw file, which answers at 375 ms or 625 ms.
    timing->scale[quorval::ApiWait::sourceGrace] = 0.25;
    timing->scale[quorval::ApiWait::discoveryRequest] = 0.25;
    struct Case {
        milliseconds rawAfter;
        QString winner;
        bool firstParty;
    };
    // The proxy's answer at 50 ms starts the grace of 500 ms, which therefore ends at about 550
    // ms. The raw file at 375 ms falls inside and wins although it came later; at 625 ms it is too
    // late and the proxy's pool is taken.
    const std::vector<Case> cases = {
        {milliseconds(375), QStringLiteral("GitHub Raw (compiled-in)"), true},
        {milliseconds(625), QStringLiteral("Proxy 1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawAfter.count());
        NetworkManager::resetInstanceForTesting();
        raw.script("GET", "/*", FakeAnswer::raw(200, seed(5).toLatin1(), "text/plain").after(c.rawAfter));
        proxies[0]->script("GET", "/*", FakeAnswer::raw(200, seed(6).toLatin1(), "text/plain").after(milliseconds(50)));
        EXPECT_EQ(testing_support::runTask(manager().fetchSeedPool(), std::chrono::seconds(10)),
            std::optional<MaybeText>(c.winner));
        EXPECT_EQ(manager().seedPoolFirstParty(), c.firstParty);
        EXPECT_EQ(manager().seedPoolText(), c.firstParty ? seed(5) : seed(6));
    }
    // The grace is asked once per race, for 2 s.
    EXPECT_EQ(timing->waitsOf(quorval::ApiWait::sourceGrace),
        (std::vector<milliseconds> {milliseconds(2000), milliseconds(2000)}));
}

TEST_F(SeedPoolTest, AProxyPoolServesTheRunButIsNeverPersisted)
{
    // An older pool is stored beforehand, so the test can tell "left alone" from "never written".
    base.store().setString(NetworkManager::kSeedPoolKey, seed(6));
    proxies[2]->script("GET", "/*", FakeAnswer::raw(200, seed(4).toLatin1(), "text/plain"));
    trusted(candidate(4));
    runWithoutEndpoint();
    EXPECT_EQ(manager().baseUrl(), candidateUrl(4));
    EXPECT_TRUE(logged(QStringLiteral("[Step 5/7] SUCCESS - Content fetched via: Proxy 3")));
    // The line comes from work that goes on after the run has ended, so the test waits for it
    // before it looks at the store.
    EXPECT_TRUE(testing_support::waitUntil(
        [] { return logged(QStringLiteral("[Seed pool] Third-party mirror body - used for this run only")); }));
    EXPECT_EQ(storedPool(), seed(6));
    // The refresh time is stamped although the pool was not stored, so the next refresh is counted
    // from this attempt.
    EXPECT_EQ(base.store().getInt(NetworkManager::kSeedPoolRefreshedKey).value(), timing->now);
}

TEST_F(SeedPoolTest, APoolIsCleanedUpBeforeItIsStored)
{
    QStringList seventy;
    for (int i = 0; i < 70; ++i)
        seventy.append(QString::fromLatin1(seedOfLabel("edge-" + QByteArray::number(i))));
    QStringList newestFirst = seventy;
    // New seeds are added at the bottom of the file, so the stored order is reversed to put the
    // newest first. Of edge-0 to edge-69, the 64 kept are edge-69 down to edge-6.
    std::reverse(newestFirst.begin(), newestFirst.end());

    // Labels of 63 characters: 84 characters of base64, counted with a line break each.
    QStringList longOnes;
    // Adding 10 keeps the number at two digits, so every label is 61 + 2 = 63 characters and all
    // lines have the same length.
    for (int i = 0; i < 60; ++i)
        longOnes.append(QString::fromLatin1(seedOfLabel(QByteArray(61, 'a') + QByteArray::number(i + 10))));
    // 84 characters and a line break make 85, and 4096 / 85 gives 48 whole lines. That is below
    // the limit of 64 lines, so in this row the character limit is the one that cuts.
    const int fitting = 4096 / int(longOnes.front().size() + 1);
    ASSERT_EQ(fitting, 48);
    // The last 48 of the 60 lines are kept, since the cut falls on the oldest ones at the top.
    QStringList longNewestFirst = longOnes.mid(longOnes.size() - fitting);
    std::reverse(longNewestFirst.begin(), longNewestFirst.end());

    struct Case {
        const char* name;
        QString text;
        std::optional<QString> stored;
    };
    // The first row joins its lines with CR LF and expects plain line feeds, so the line ends are
    // normalized too. A pool without one valid line gives no value, not an empty text, which keeps
    // it from replacing a stored pool.
    const std::vector<Case> cases = {
        {"70 lines keep their last 64, the bottom one first", seventy.join(QStringLiteral("\r\n")),
            newestFirst.mid(0, 64).join(QLatin1Char('\n'))},
        {"4096 characters, each line counted with its break", longOnes.join(QLatin1Char('\n')),
            longNewestFirst.join(QLatin1Char('\n'))},
        {"invalid lines and blanks are dropped",
            QStringLiteral("  %1 \n\nnot-base64!\n%2\n%3\n")
                .arg(seed(4), QString::fromLatin1(seedOfLabel("dot.ted")), seed(5)),
            seed(5) + QLatin1Char('\n') + seed(4)},
        {"no valid line", QStringLiteral("bm90IGEgbGFiZWw=\n!!!\n"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkManager::sanitizeSeedPool(c.text), c.stored);
        // A body counts as a seed pool exactly when cleaning leaves something, so the two
        // functions must not drift apart.
        EXPECT_EQ(NetworkManager::looksLikeSeedPool(c.text), c.stored.has_value());
    }
}

TEST_F(SeedPoolTest, TheKeyCheckAcceptsOnlyAWellFormedAnswerWithATrustedKey)
{
    struct Case {
        const char* name;
        std::optional<KeyAnswer> answer; // none: the raw answer below
        FakeAnswer raw;
        bool passes;
    };
    // Every condition is broken by itself while the others hold where possible: status 200, code
    // 0, a message that is a string, and data that is an object whose id and key match a trusted
    // pair. The status 500 row has a proper body and still fails, and the row with another id
    // shows that a trusted key counts only under its own id. The wording of the message does not
    // matter.
    const std::vector<Case> cases = {
        {"trusted", KeyAnswer::trusted, {}, true},
        {"untrusted key", KeyAnswer::untrusted, {}, false},
        {"null message", KeyAnswer::nullMessage, {}, false},
        {"not JSON", KeyAnswer::notJson, {}, false},
        {"hangs past 10 s", KeyAnswer::hang, {}, false},
        {"trusted body under status 500", std::nullopt,
            FakeAnswer::raw(500,
                R"({"code":0,"message":"","data":{"id":"quorval-test-key","key":"cXVvcnZhbC10ZXN0LWtleS0wMDAwMDAwMDAwMDAwMDA="}})"),
            false},
        {"code 1", std::nullopt,
            FakeAnswer::envelope(1, "", {{"id", FakeBackend::kTestKeyId}, {"key", FakeBackend::kTestPublicKey}}),
            false},
        {"no message", std::nullopt,
            FakeAnswer::raw(200,
                R"({"code":0,"data":{"id":"quorval-test-key","key":"cXVvcnZhbC10ZXN0LWtleS0wMDAwMDAwMDAwMDAwMDA="}})"),
            false},
        {"id null", std::nullopt, FakeAnswer::success({{"id", nullptr}, {"key", FakeBackend::kTestPublicKey}}), false},
        {"key of another id", std::nullopt,
            FakeAnswer::success({{"id", "other"}, {"key", FakeBackend::kTestPublicKey}}), false},
        {"data a list", std::nullopt, FakeAnswer::success(Json::array({FakeBackend::kTestKeyId})), false},
        {"extra fields are not looked at", std::nullopt,
            FakeAnswer::success(
                {{"id", FakeBackend::kTestKeyId}, {"key", FakeBackend::kTestPublicKey}, {"alg", 1}}, "anything"),
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend& server = candidate(3);
        // The route and the scripts of the row before are removed, since a leftover answer could
        // decide this row.
        server.removeRoute("GET", QStringLiteral("/v1/ed25519.pub"));
        server.clearScripts();
        if (c.answer)
            server.serveKey(*c.answer);
        else
            server.script("GET", "/v1/ed25519.pub", c.raw);
        server.clearRequests();
        EXPECT_EQ(testing_support::runTask(NetworkManager::verifyEndpoint(candidateUrl(3))), std::optional(c.passes));
        // One request and no retry. It also has to be an assertion, because the next line reads
        // the first entry.
        ASSERT_EQ(server.requests().size(), 1);
        const QList<QByteArray> names = server.requests().front().headerNames();
        // The server has not yet shown a trusted key when it gets this request, so nothing that
        // identifies the account or the installation may go with it.
        for (const char* header : {"authorization", "x-room-id", "x-platform", "x-route-mode", "cookie"})
            EXPECT_FALSE(names.contains(QByteArray(header))) << header;
    }
    // No trusted key at all: nothing passes.
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.trustedKeys.clear();
    quorval::BuildSettings::overrideForTesting(settings);
    // The same body that passes with the test key configured has to fail here, so an empty key
    // list refuses everything instead of switching the check off.
    EXPECT_FALSE(NetworkManager::isValidKeyResponse(200,
        Json {{"code", 0}, {"message", ""},
            {"data", {{"id", FakeBackend::kTestKeyId}, {"key", FakeBackend::kTestPublicKey}}}}));
}

TEST_F(SeedPoolTest, TheEarlierCandidateWinsAndALaterOneWaitsForIt)
{
    struct Case {
        const char* name;
        FakeAnswer first; // candidate 4, listed first
        int winner; // 0: none
    };
    const auto trustedBody = [] {
        return FakeAnswer::success({{"id", FakeBackend::kTestKeyId}, {"key", FakeBackend::kTestPublicKey}}, "ok");
    };
    // Candidate 3 answers at once on every row, so only the behaviour of candidate 4 decides. A
    // late success at 150 ms still wins because of its place in the list; a failure or an expired
    // limit frees the way for candidate 3.
    const std::vector<Case> cases = {
        {"the first verifies late and still wins", trustedBody().after(milliseconds(150)), 4},
        {"the first fails late, then the second wins", FakeAnswer::raw(503, "", "text/plain").after(milliseconds(150)),
            3},
        {"the first hangs until its limit, then the second wins", FakeAnswer::hang(), 3},
    };
    // Set once before the loop, because the reset of the manager leaves the servers as they are.
    trusted(candidate(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManager::resetInstanceForTesting();
        candidate(4).clearScripts();
        candidate(4).script("GET", "/v1/ed25519.pub", c.first);
        const auto winner = testing_support::runTask(
            manager().verifyCandidates({{seed(4), candidateUrl(4)}, {seed(3), candidateUrl(3)}}));
        ASSERT_TRUE(winner);
        ASSERT_TRUE(winner->has_value());
        EXPECT_EQ((*winner)->seed, seed(c.winner));
        // The second one answered first, and waited.
        EXPECT_EQ(messages().front(), QStringLiteral("[Step 7/7] ") + seed(3) + QStringLiteral(" -> verified"));
    }
    using MaybeCandidate = std::optional<quorval::SeedCandidate>;
    // An empty list has to finish with no winner instead of waiting for an answer that cannot
    // come.
    EXPECT_EQ(
        testing_support::runTask(manager().verifyCandidates({})), std::optional<MaybeCandidate>(MaybeCandidate()));
}

TEST_F(SeedPoolTest, APreverifiedFallbackIsUsedWithoutAnotherRequest)
{
    // No source offers a pool and no endpoint is stored, so this fallback is the one server that
    // can verify.
    trusted(candidate(8));
    runWithoutEndpoint();
    EXPECT_EQ(manager().baseUrl(), candidateUrl(8));
    EXPECT_TRUE(logged(QStringLiteral("[Step 6/7] Using pre-verified fallback ") + seed(8)
        + QStringLiteral(" (no additional network call)")));
    EXPECT_TRUE(logged(QStringLiteral("[Fallback] Pre-verifying 3 fallback endpoint(s) in background...")));
    // A single key request shows that the background check's result was reused by the fallback
    // step.
    EXPECT_EQ(candidate(8).requestCount("GET", "/v1/ed25519.pub"), 1);
    // The default of true makes a missing entry fail the check, so this proves that seed 7 was
    // recorded as failed and not just left out.
    EXPECT_EQ(manager().fallbackVerified().value(seed(7), true), false);
}

TEST_F(SeedPoolTest, ThePersistedPoolIsTriedOnlyWithoutPoolTextAndNeverOffersAFallbackAgain)
{
    struct Case {
        const char* name;
        bool poolFetched; // the raw file answers with a failing seed
        int expected;
    };
    const std::vector<Case> cases = {
        {"no pool text: the stored pool is the last resort", false, 6},
        {"pool text held: the stored pool is not tried", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManager::resetInstanceForTesting();
        installSeams();
        // An endpoint left from the row before would be restored by initialize(), and the row
        // would no longer start without one.
        base.store().remove(NetworkManager::kEndpointKey);
        // Stored most preferred first: a fallback seed, then seed 6.
        base.store().setString(NetworkManager::kSeedPoolKey, seed(7) + QLatin1Char('\n') + seed(6));
        if (c.poolFetched)
            signpostsAnswer(seed(5).toLatin1());
        // Seed 6 would verify on both rows, so in the second its absence from the result can come
        // only from its not being tried.
        trusted(candidate(6));
        for (int n : {6, 7})
            candidate(n).clearRequests();
        runWithoutEndpoint();
        if (c.expected) {
            EXPECT_EQ(manager().baseUrl(), candidateUrl(c.expected));
            // Two seeds are stored but one is counted: seed 7 is a fallback that has already been
            // tried, so it is left out here.
            EXPECT_TRUE(logged(QStringLiteral("[Step 6/7] Last resort: 1 seed(s) from the persisted pool")));
        } else {
            EXPECT_FALSE(manager().baseUrl());
            // Any request counts, not just one for the key, so the stored seed's server must stay
            // untouched.
            EXPECT_EQ(candidate(6).requestCount("GET", "*"), 0);
        }
        // Pre-verified, then verified again by the fallback step: never a third time.
        EXPECT_EQ(candidate(7).requestCount("GET", "/v1/ed25519.pub"), 2);
    }
}

TEST_F(SeedPoolTest, TheStoredPoolIsRefreshedAtMostOncePer24Hours)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> age; // ms before now; none: never refreshed
        bool due;
    };
    const std::int64_t hour = 3'600'000;
    // The limit itself is due: exactly 24 hours is, one millisecond less is not. A stamp ahead of
    // the present, as after the clock is set back, also counts as due, since otherwise it could
    // hold the refresh off until that time came.
    const std::vector<Case> cases = {
        {"never refreshed", std::nullopt, true},
        {"one hour ago", hour, false},
        {"just under a day", 24 * hour - 1, false},
        {"a day ago", 24 * hour, true},
        {"a stamp in the future", -hour, true},
    };
    raw.script("GET", "/*", FakeAnswer::raw(200, seed(4).toLatin1() + "\n" + seed(5).toLatin1(), "text/plain"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManager::resetInstanceForTesting();
        base.store().remove(NetworkManager::kSeedPoolRefreshedKey);
        base.store().remove(NetworkManager::kSeedPoolKey);
        // A negative age puts the stamp after the present: minus one hour gives now plus one hour.
        if (c.age)
            base.store().setInt(NetworkManager::kSeedPoolRefreshedKey, timing->now - *c.age);
        initialize();
        manager().scheduleSeedPoolRefresh();
        EXPECT_EQ(manager().refreshPending(), c.due);
        if (!c.due) {
            // The age is rounded to one decimal, so the row one millisecond short of a day logs
            // "24.0 h ago - not due". The decision rests on the exact milliseconds, not on this
            // text.
            EXPECT_EQ(lastLine(),
                QStringLiteral("[Seed pool] Last refresh %1 h ago - not due").arg(double(*c.age) / hour, 0, 'f', 1));
            continue;
        }
        ASSERT_TRUE(testing_support::waitUntil(
            [] { return logged(QStringLiteral("[Seed pool] Refreshed via [GitHub Raw (compiled-in)]")); }));
        // The file lists seed 4 above seed 5, and the stored copy has the bottom one first.
        EXPECT_EQ(storedPool(), seed(5) + QLatin1Char('\n') + seed(4));
        EXPECT_EQ(base.store().getInt(NetworkManager::kSeedPoolRefreshedKey).value(), timing->now);
        // Once it ran, the next schedule within the day is not due.
        manager().scheduleSeedPoolRefresh();
        EXPECT_FALSE(manager().refreshPending());
        EXPECT_EQ(lastLine(), QStringLiteral("[Seed pool] Last refresh 0.0 h ago - not due"));
    }
    // A refresh that is due does not start at once; it first asks for a wait of 10 s, recorded
    // here unscaled.
    EXPECT_EQ(timing->waitsOf(quorval::ApiWait::seedPoolRefresh).front(), milliseconds(10'000));
}

TEST_F(SeedPoolTest, ARefreshThatFindsNothingKeepsThePoolAndDoesNothingDuringARun)
{
    base.store().setString(NetworkManager::kSeedPoolKey, seed(6));
    initialize();
    testing_support::runTask(manager().refreshSeedPool());
    EXPECT_EQ(lastLine(), QStringLiteral("[Seed pool] No source answered - keeping the previous copy"));
    EXPECT_EQ(storedPool(), seed(6));
    // A failed attempt is stamped as well, so sources that do not answer are not asked again at
    // each start.
    EXPECT_EQ(base.store().getInt(NetworkManager::kSeedPoolRefreshedKey).value(), timing->now);

    // A run in progress: no refresh at all.
    base.store().remove(NetworkManager::kSeedPoolRefreshedKey);
    // The hanging trace answer keeps the run busy, so the refresh below meets it while it is still
    // in progress.
    trace.script("GET", "/*", FakeAnswer::hang());
    // A QCoro task starts running when it is created, so the run is already under way before
    // anything waits for it.
    auto* running = new QCoro::Task<void>(manager().discoverEndpoint());
    EXPECT_TRUE(testing_support::runTask(manager().refreshSeedPool()));
    EXPECT_FALSE(base.store().contains(NetworkManager::kSeedPoolRefreshedKey));
    // The run is given time to end before its task is deleted and the test returns, so that it
    // does not reach into the teardown.
    EXPECT_TRUE(testing_support::waitUntil([&] { return running->isReady(); }, std::chrono::seconds(20)));
    delete running;
}

TEST_F(SeedPoolTest, BadInputIsLoggedAndLeavesTheStoredEndpointAndPoolAlone)
{
    struct Case {
        const char* name;
        std::function<void(SeedPoolTest&)> arrange;
        QString logLine;
    };
    // Every line has to fail, each in its own way, because one valid line would make the body a
    // pool. The last two are proper base64 of texts that are not host labels, with a dot and with
    // a slash.
    const QByteArray junk = "bm90IGEgbGFiZWw=\nQUJD!\n" + seedOfLabel("a.b") + "\n" + seedOfLabel("x/y") + "\n";
    // A body with no valid seed fails its source as a whole, while a bad line next to a good seed
    // costs just that line. The stalled body sends status 200 and a seed but does not end, so the
    // time limit has to cover the whole body and a part of it must not be used.
    const std::vector<Case> cases = {
        {"undecodable seeds only",
            [junk](SeedPoolTest& f) { f.raw.script("GET", "/*", FakeAnswer::raw(200, junk, "text/plain")); },
            QStringLiteral("[Step 5/7] FAILED [GitHub Raw (compiled-in)] - Status: 200 (body is not a seed pool)")},
        {"an undecodable line among seeds",
            [](SeedPoolTest& f) {
                f.proxies[0]->script("GET", "/*", FakeAnswer::raw(200, seed(4).toLatin1() + "\nQUJD!\n", "text/plain"));
            },
            QStringLiteral("[Step 6/7] Skipping undecodable seed")},
        {"not UTF-8",
            [](SeedPoolTest& f) {
                f.raw.script("GET", "/*", FakeAnswer::raw(200, "\xff\xfe" + seed(4).toLatin1(), "text/plain"));
            },
            QStringLiteral("[Step 5/7] FAILED [GitHub Raw (compiled-in)] - Status: 200 (body is not a seed pool)")},
        {"a key answer that is not JSON", [](SeedPoolTest& f) { f.candidate(8).serveKey(KeyAnswer::notJson); },
            QStringLiteral("[Fallback] ") + seed(8) + QStringLiteral(" pre-verification FAILED")},
        {"a source that never ends its body",
            [](SeedPoolTest& f) {
                f.raw.script("GET", "/*", FakeAnswer::stallBody(200, seed(4).toLatin1(), "text/plain"));
            },
            QStringLiteral("[Step 5/7] FAILED [GitHub Raw (compiled-in)] - Error: Timed out after 10 s")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManager::resetInstanceForTesting();
        installSeams();
        for (FakeBackend* server : sources()) {
            server->clearScripts();
            // Every source refuses by default, so the one input that arrange() puts in place
            // afterwards is the only one that can matter.
            server->script("GET", "/*", FakeAnswer::raw(404, "", "text/plain"));
        }
        // A key answer set up by another row must not remain, or this fallback would no longer
        // fail in the plain way.
        candidate(8).removeRoute("GET", QStringLiteral("/v1/ed25519.pub"));
        base.store().setString(NetworkManager::kSeedPoolKey, seed(6));
        // The stored endpoint does not decode, so nothing is restored and discovery has to run.
        base.store().setString(NetworkManager::kEndpointKey, QStringLiteral("QUJD!"));
        c.arrange(*this);
        runWithoutEndpoint();
        // Some of these lines come from background work such as the fallback's pre-verification,
        // which may end after the run, so the test waits for them.
        EXPECT_TRUE(testing_support::waitUntil([&] { return logged(c.logLine); }))
            << messages().join('\n').toStdString();
        EXPECT_FALSE(manager().baseUrl());
        // Neither stored value is replaced or removed, not even the endpoint that could not be
        // decoded: a run that finds nothing writes nothing over them.
        EXPECT_EQ(storedPool(), seed(6));
        EXPECT_EQ(storedEndpoint(), QStringLiteral("QUJD!"));
    }
}

} // namespace
