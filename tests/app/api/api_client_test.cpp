// The request core against the fake backend: headers, the sign-in gate,
// time limits and retries, the failure envelopes, and the rule that a
// request that must not run twice is not sent again once it may have
// reached the server.

#include "api_test_support.h"

#include <QTcpServer>

using namespace api_testing;
using fakes::FakeAnswer;
using quorval::RepeatRule;

namespace {

class ApiClientTest : public ApiFixture {
protected:
    // Sends one request per connection the origin allows, each answered as
    // `answer` says, and waits until all of them are on the wire.
    std::vector<QCoro::Task<quorval::ApiResponse<Json>>> holdEveryConnection(const FakeAnswer& answer)
    {
        backend.script("GET", "/v1/busy/{n}", answer);
        std::vector<QCoro::Task<quorval::ApiResponse<Json>>> busy;
        for (int i = 0; i < quorval::TracedHttpClient::kConnectionsPerOrigin; ++i)
            busy.push_back(client().request<Json>("/busy/" + std::to_string(i), {}, "GET",
                {.retry = false, .timeout = std::chrono::seconds(1000), .reportFailure = false}));
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return backend.requestCount("GET", "/v1/busy/{n}") == quorval::TracedHttpClient::kConnectionsPerOrigin;
        }));
        return busy;
    }
};

// The text of the StateError the request fails with; "" when it does not.
QCoro::Task<std::string> stateFailureOf(QCoro::Task<quorval::ApiResponse<Json>> task)
{
    try {
        co_await std::move(task);
    } catch (const quorval::StateError& error) {
        co_return error.what();
    }
    co_return std::string();
}

struct HeaderCase {
    const char* name;
    bool requiresAuth;
    bool sendToken;
    bool withToken;
    bool withRoom;
    bool global;
    std::vector<QByteArray> expected; // our headers, in the order sent
};

TEST_F(ApiClientTest, SendsTheFixedHeadersInOrderAndOnlyWhenTheirConditionHolds)
{
    const std::vector<HeaderCase> cases = {
        {"auth and room", true, false, true, true, false,
            {"content-type", "accept", "authorization", "x-room-id", "x-platform", "x-route-mode"}},
        {"token sent without being required", false, true, true, true, true,
            {"content-type", "accept", "authorization", "x-room-id", "x-platform", "x-route-mode"}},
        {"token held but not asked for", false, false, true, true, false,
            {"content-type", "accept", "x-room-id", "x-platform", "x-route-mode"}},
        {"sendToken without a token", false, true, false, false, false,
            {"content-type", "accept", "x-platform", "x-route-mode"}},
    };
    const QList<QByteArray> ours
        = {"content-type", "accept", "authorization", "x-room-id", "x-platform", "x-route-mode"};
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        client().setToken(c.withToken ? std::optional<std::string>("tok-123") : std::nullopt);
        if (c.withRoom)
            client().applyRoomId();
        client().globalRoute = c.global;
        backend.script("GET", "/v1/probe", FakeAnswer::success(Json::object()));
        if (!c.withRoom) {
            quorval::BuildSettings settings = quorval::BuildSettings::current();
            settings.roomId.clear();
            quorval::BuildSettings::overrideForTesting(settings);
            client().applyRoomId();
        }
        const auto answer = call("GET", "/probe", {.requiresAuth = c.requiresAuth, .sendToken = c.sendToken});
        EXPECT_EQ(answer.code, 0);
        ASSERT_EQ(backend.requests().size(), 1);
        const fakes::FakeRequest& seen = backend.requests().front();
        std::vector<QByteArray> sent;
        for (const QByteArray& name : seen.headerNames())
            if (ours.contains(name))
                sent.push_back(name);
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
        EXPECT_EQ(seen.header("Accept"), "application/json");
        EXPECT_EQ(seen.header("X-Platform"), "windows");
        EXPECT_EQ(seen.header("X-Route-Mode"), c.global ? "global" : "smart");
        if (c.withToken && (c.requiresAuth || c.sendToken)) {
            EXPECT_EQ(seen.header("Authorization"), "Bearer tok-123");
        }
        if (c.withRoom) {
            EXPECT_EQ(seen.header("X-Room-Id"), "cm9vbS1pZGVudGlmaWVyLW9mLXRoZS10ZXN0LWJ1aWxkIQ==");
        }
    }
}

TEST_F(ApiClientTest, ATokenRequiringRequestWithoutATokenSendsNothingAndAsksForASignIn)
{
    auto answer = call("GET", "/member", {.requiresAuth = true});
    EXPECT_EQ(answer.code, 401);
    EXPECT_EQ(answer.message, "Authentication required");
    EXPECT_FALSE(answer.data);
    EXPECT_EQ(authHookCalls, 1);

    // The start-up machinery's own requests never ask.
    answer = call("GET", "/member", {.requiresAuth = true, .internal = true});
    EXPECT_EQ(answer.code, 401);
    EXPECT_EQ(authHookCalls, 1);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ApiClientTest, TimesOutAfterFourAttemptsWithGrowingDelays)
{
    backend.script("GET", "/v1/slow", FakeAnswer::hang());
    const auto answer = call("GET", "/slow");
    EXPECT_EQ(answer.code, 408);
    EXPECT_EQ(answer.message, "Request timeout");
    EXPECT_EQ(backend.requestCount("GET", "/v1/slow"), 4);
    using std::chrono::seconds;
    EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit),
        (std::vector<milliseconds> {seconds(30), seconds(30), seconds(30), seconds(30)}));
    EXPECT_EQ(timing->waitsOf(ApiWait::backoff), (std::vector<milliseconds> {seconds(2), seconds(4), seconds(6)}));
    const auto failure = client().lastFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, quorval::DiscoveryFailureReason::serverUnreachable);
    EXPECT_EQ(failure->detail, QStringLiteral("Request timeout after 4 attempts"));
}

TEST_F(ApiClientTest, ASharedStartUpRequestMakesTwoShortAttempts)
{
    // Room for each attempt to reach the backend on a busy machine.
    timing->scale[ApiWait::attemptLimit] = 0.1;
    client().setToken("tok");
    client().beginBootstrapPhase();
    client().releaseBootstrapWaiters();
    backend.script("GET", "/v1/member", FakeAnswer::hang());
    const auto answer = call("GET", "/member", {.requiresAuth = true, .cacheable = true});
    EXPECT_EQ(answer.code, 408);
    EXPECT_EQ(backend.requestCount("GET", "/v1/member"), 2);
    using std::chrono::seconds;
    EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit), (std::vector<milliseconds> {seconds(8), seconds(8)}));
    EXPECT_EQ(client().lastFailure()->detail, QStringLiteral("Request timeout after 2 attempts"));
    // It failed on this endpoint during the phase: the next try gets no retry.
    timing->waits.clear();
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true, .cacheable = true}).code, 408);
    EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit).size(), 1u);
}

TEST_F(ApiClientTest, ReportFailureOffLeavesTheFailureRecordAlone)
{
    backend.script("GET", "/v1/slow", FakeAnswer::hang());
    EXPECT_EQ(call("GET", "/slow", {.retry = false, .reportFailure = false}).code, 408);
    EXPECT_FALSE(client().lastFailure());
    EXPECT_EQ(backend.requestCount("GET", "/v1/slow"), 1);
}

// A network error on the first attempt drops the pooled connections and
// tries again at once with what is left of the limit, when 2 s are left.
TEST_F(ApiClientTest, ImmediateRetryNeedsTwoSecondsLeft)
{
    struct Case {
        const char* name;
        std::int64_t elapsedMs;
        std::vector<milliseconds> limits;
        std::vector<milliseconds> backoffs;
    };
    using std::chrono::seconds;
    const std::vector<Case> cases = {
        {"1 s in: at once with 29 s", 1000, {seconds(30), milliseconds(29000)}, {}},
        {"28.5 s in: the normal delayed retry", 28500, {seconds(30), seconds(30)}, {seconds(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timing->waits.clear();
        backend.clearRequests();
        // The connection closes under every request of the first attempt
        // (the HTTP stack resends a GET on its own before it gives up).
        bool first = true;
        backend.route("GET", "/v1/flaky", [&](const fakes::FakeRequest&) {
            if (timing->waitsOf(ApiWait::attemptLimit).size() > 1)
                return FakeAnswer::success(Json {{"ok", true}});
            if (first)
                timing->now += c.elapsedMs;
            first = false;
            return FakeAnswer::closeConnection();
        });
        const auto before = quorval::sharedHttpClient();
        const auto answer = call("GET", "/flaky");
        EXPECT_EQ(answer.code, 0);
        EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit), c.limits);
        EXPECT_EQ(timing->waitsOf(ApiWait::backoff), c.backoffs);
        const bool replaced = quorval::sharedHttpClient() != before;
        EXPECT_EQ(replaced, c.backoffs.empty());
    }
}

TEST_F(ApiClientTest, AConnectionTimeoutNeverTriggersTheImmediateRetry)
{
    // Nothing accepts the TLS handshake: the port listens but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    quorval::NetworkManager::instance().setBaseUrlForTesting(
        QStringLiteral("https://127.0.0.1:%1/v1").arg(silent.serverPort()));
    timing->scale[ApiWait::connect] = 0.01;
    quorval::resetSharedHttpClient();
    const auto answer = call("GET", "/member", {.maxRetries = 1});
    EXPECT_EQ(answer.code, -1);
    EXPECT_EQ(answer.message, "Network error: HTTP connection timed out");
    EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit).size(), 2u);
    EXPECT_EQ(timing->waitsOf(ApiWait::backoff).size(), 1u);
    EXPECT_EQ(client().lastFailure()->reason, quorval::DiscoveryFailureReason::serverUnreachable);
    EXPECT_EQ(client().lastFailure()->detail, QStringLiteral("Request timeout after 2 attempts"));
}

// The HTTP stack opens six connections per host; requests beyond them wait
// for a free one, and that wait is no connection timeout.
TEST_F(ApiClientTest, RequestsWaitingForAConnectionAreNotTimedOutByTheConnectLimit)
{
    // A 30 s attempt lasts 6 s, opening a connection may take 0.5 s, and
    // every answer comes after 1 s: the seventh and eighth request wait
    // twice the connect limit for a connection.
    timing->scale[ApiWait::attemptLimit] = 0.2;
    timing->scale[ApiWait::connect] = 0.05;
    quorval::resetSharedHttpClient();
    backend.script("GET", "/v1/slow/{n}", FakeAnswer::success(Json {{"ok", true}}).after(milliseconds(1000)));
    constexpr int kRequests = 8;
    std::vector<QCoro::Task<quorval::ApiResponse<Json>>> tasks;
    for (int i = 0; i < kRequests; ++i)
        tasks.push_back(client().request<Json>("/slow/" + std::to_string(i), {}, "GET", {.retry = false}));
    for (int i = 0; i < kRequests; ++i) {
        const auto answer = testing_support::runTask(std::move(tasks[std::size_t(i)]), std::chrono::seconds(20));
        ASSERT_TRUE(answer.has_value()) << "request " << i << " did not finish";
        EXPECT_EQ(answer->code, 0) << "request " << i << ": " << answer->message;
    }
    EXPECT_EQ(backend.requestCount("GET", "/v1/slow/{n}"), kRequests);
    EXPECT_LE(backend.connectionCount(), quorval::TracedHttpClient::kConnectionsPerOrigin);
    EXPECT_FALSE(client().lastFailure());
}

// The attempt's own limit covers the wait for a connection: a request
// whose limit runs out while it waits ends as a timeout and never goes out.
TEST_F(ApiClientTest, ARequestWhoseLimitEndsWhileItWaitsIsNeverSent)
{
    // Six requests hold every connection until the connections drop.
    backend.script("GET", "/v1/late", FakeAnswer::success(nullptr));
    auto busy = holdEveryConnection(FakeAnswer::hang());
    const auto late = call("GET", "/late", {.retry = false, .timeout = std::chrono::seconds(20)});
    EXPECT_EQ(late.code, 408);
    EXPECT_EQ(late.message, "Request timeout");
    EXPECT_EQ(backend.requestCount("GET", "/v1/late"), 0);
    EXPECT_EQ(quorval::sharedHttpClient()->queued(), 0);

    backend.dropConnections();
    for (auto& task : busy)
        EXPECT_TRUE(testing_support::runTask(std::move(task), std::chrono::seconds(10)).has_value());
    EXPECT_EQ(quorval::sharedHttpClient()->inFlight(), 0);
}

struct BodyCase {
    const char* name;
    FakeAnswer answer;
    std::int64_t code;
    std::string message;
};

TEST_F(ApiClientTest, TheBodyDecidesNotTheHttpStatus)
{
    // Reading the deepest body takes a while in a debug build on a busy
    // machine; the attempt limit must not cut it into a retry.
    timing->scale[ApiWait::attemptLimit] = 0.3;
    const std::vector<BodyCase> cases = {
        {"status 500 with code 0", FakeAnswer::envelope(0, "fine", Json {{"id", 7}}, 500), 0, "fine"},
        {"backend failure with status 200", FakeAnswer::envelope(1003, "Bad password"), 1003, "Bad password"},
        {"an HTML error page", FakeAnswer::raw(502, "<html><body>Bad gateway</body></html>", "text/html"), 500,
            "Invalid response format from server"},
        {"a JSON array", FakeAnswer::raw(200, "[1,2,3]"), 500, "Invalid response format from server"},
        {"a code given as text", FakeAnswer::raw(200, R"({"code":"0"})"), 500, "Invalid response format from server"},
        {"an empty body", FakeAnswer::raw(200, ""), 500, "Invalid response format from server"},
        {"an object without keys", FakeAnswer::raw(200, "{}"), 0, ""},
        // Deep enough that copying or writing the value would overflow the stack.
        {"data nested a million levels deep",
            FakeAnswer::raw(200, R"({"code":0,"data":)" + QByteArray(1000000, '[') + QByteArray(1000000, ']') + "}"),
            500, "Invalid response format from server"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        backend.clearScripts();
        backend.script("GET", "/v1/thing", c.answer);
        quorval::RawResponse raw;
        const auto answer = call("GET", "/thing", {.rawResponse = &raw});
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.message, c.message);
        EXPECT_EQ(raw.statusCode, c.answer.status);
        EXPECT_EQ(backend.requests().size(), 1) << "no retry";
    }
    EXPECT_FALSE(client().lastFailure());
}

TEST_F(ApiClientTest, JsonWithoutACharsetIsReadAsUtf8)
{
    const QByteArray body = R"({"code":0,"message":"Grüße 你好"})";
    backend.script("GET", "/v1/plain", FakeAnswer::raw(200, body, "application/json"));
    backend.script("GET", "/v1/latin",
        FakeAnswer::raw(200, "{\"code\":0,\"message\":\"Gr\xfc\xdf\x65\"}", "application/json; charset=ISO-8859-1"));
    EXPECT_EQ(call("GET", "/plain").message, "Grüße 你好");
    EXPECT_EQ(call("GET", "/latin").message, "Grüße");
}

TEST_F(ApiClientTest, ConvertersReadTheDataAndTheirFailuresBecomeEnvelopes)
{
    backend.script("GET", "/v1/count", FakeAnswer::success(Json {{"n", 3}}));
    backend.script("GET", "/v1/nothing", FakeAnswer::envelope(0, "", nullptr));

    auto readN = [](const Json& data) { return quorval::read::requiredInteger(data, "n"); };
    auto task = client().request<std::int64_t>("/count", readN);
    auto ok = testing_support::runTask(std::move(task));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->data, 3);

    // Null data: the converter does not run.
    bool ran = false;
    auto never = [&ran](const Json&) -> std::int64_t {
        ran = true;
        return 0;
    };
    auto empty = testing_support::runTask(client().request<std::int64_t>("/nothing", never));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->data);
    EXPECT_FALSE(ran);

    auto wrongKind = [](const Json& data) { return quorval::read::requiredString(data, "n").size(); };
    auto typed = testing_support::runTask(client().request<std::size_t>("/count", wrongKind));
    EXPECT_EQ(typed->message, "Invalid response format from server");

    auto throws = [](const Json&) -> int { throw quorval::AppException("no luck"); };
    auto failed = testing_support::runTask(client().request<int>("/count", throws));
    EXPECT_EQ(failed->code, 500);
    EXPECT_EQ(failed->message, "Unexpected error: Exception: no luck");
}

TEST_F(ApiClientTest, OnlyARefusedConfigurationFetchAsksForASignIn)
{
    client().setToken("tok");
    backend.script("*", "/v1/member", FakeAnswer::envelope(401, "Unauthorized"));
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true}).code, 401);
    EXPECT_EQ(authHookCalls, 0);
    EXPECT_EQ(call("POST", "/member", {.requiresAuth = true}).code, 401);
    EXPECT_EQ(authHookCalls, 1);
}

TEST_F(ApiClientTest, AnUnsupportedMethodIsAnUnexpectedError)
{
    const auto answer = call("PATCH", "/member");
    EXPECT_EQ(answer.code, 500);
    EXPECT_EQ(answer.message, "Unexpected error: Unsupported HTTP method: PATCH");
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ApiClientTest, WithoutABaseUrlTheRequestFails)
{
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    EXPECT_FALSE(client().isInitialized());
    EXPECT_TRUE(client().isEndpointUnavailable());
    EXPECT_THROW(client().baseUrl(), quorval::StateError);
    const auto failure = testing_support::runTask(stateFailureOf(client().request<Json>("/member", {})));
    EXPECT_EQ(failure,
        "Bad state: Quorval client not initialized. Call initialize() first and ensure it completes "
        "successfully.");
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ApiClientTest, BodiesGoWithWritesOnlyAndDataInPathsAndQueriesIsEncoded)
{
    backend.script("*", "/v1/device/{serial}", FakeAnswer::success(nullptr));
    const Json body = {{"name", "Ünïcode"}};
    call("DELETE", "/device/" + quorval::encodePathSegment("a/b?c#d%e"), {.body = body});
    call("GET", "/device/x", {.body = body, .query = {{"q", "a&b=c"}, {"page", "2"}}});
    ASSERT_EQ(backend.requests().size(), 2);
    const fakes::FakeRequest& del = backend.requests()[0];
    EXPECT_EQ(del.rawPath, "/v1/device/a%2Fb%3Fc%23d%25e");
    EXPECT_EQ(del.captures, QStringList {QStringLiteral("a/b?c#d%e")});
    EXPECT_EQ(del.json(), body);
    const fakes::FakeRequest& get = backend.requests()[1];
    EXPECT_TRUE(get.body.isEmpty());
    EXPECT_EQ(get.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    EXPECT_EQ(get.query.queryItemValue("page"), QStringLiteral("2"));
}

// A state-changing request that may have reached the server is not sent
// again; one that surely never left is.
TEST_F(ApiClientTest, AHarmfulRequestIsNotRepeatedOnceItMayHaveReachedTheServer)
{
    backend.script("POST", "/v1/order", FakeAnswer::hang());
    auto answer = call("POST", "/order", {.body = Json {{"plan", 1}}, .repeat = RepeatRule::harmfulIfRepeated});
    EXPECT_EQ(answer.code, 408);
    EXPECT_EQ(backend.requestCount("POST", "/v1/order"), 1);
    EXPECT_EQ(client().lastFailure()->detail, QStringLiteral("Request timeout after 1 attempts"));

    // The connection closes after the request was read: neither our retries
    // nor the HTTP client's own resend may carry it again.
    backend.clearScripts();
    backend.clearRequests();
    backend.script("POST", "/v1/order", FakeAnswer::closeConnection());
    answer = call("POST", "/order", {.body = Json {{"plan", 1}}, .repeat = RepeatRule::harmfulIfRepeated});
    EXPECT_EQ(answer.code, -1);
    EXPECT_EQ(answer.message, "Network error: Connection closed after the request was sent");
    EXPECT_EQ(backend.requestCount("POST", "/v1/order"), 1);
    EXPECT_EQ(client().lastFailure()->reason, quorval::DiscoveryFailureReason::serverUnreachable);

    // The same request safe to repeat keeps the usual retries.
    backend.clearRequests();
    timing->waits.clear();
    answer = call("POST", "/order", {.body = Json {{"plan", 1}}, .maxRetries = 1});
    EXPECT_EQ(answer.code, -1);
    EXPECT_GE(backend.requestCount("POST", "/v1/order"), 2);
}

TEST_F(ApiClientTest, AHarmfulRequestRefusedBeforeSendingIsRetried)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    quorval::NetworkManager::instance().setBaseUrlForTesting(QStringLiteral("https://127.0.0.1:%1/v1").arg(closedPort));
    const auto answer = call("POST", "/order", {.body = Json {{"plan", 1}}, .repeat = RepeatRule::harmfulIfRepeated});
    EXPECT_EQ(answer.code, -1);
    EXPECT_EQ(answer.message.rfind("Network error: ", 0), 0u) << answer.message;
    // The first attempt, the immediate retry and three delayed ones.
    EXPECT_EQ(timing->waitsOf(ApiWait::attemptLimit).size(), 5u);
    EXPECT_EQ(timing->waitsOf(ApiWait::backoff).size(), 3u);
    EXPECT_EQ(client().lastFailure()->reason, quorval::DiscoveryFailureReason::noNetwork);
}

// A request goes to the base URL and its path only: a redirect would carry
// the body and the token to wherever the answer points.
TEST_F(ApiClientTest, ARedirectIsNeverFollowedAndIsNoAnswer)
{
    fakes::FakeBackend elsewhere;
    ASSERT_NE(elsewhere.listen(0, fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"))), 0);
    elsewhere.script("*", "/v1/*", FakeAnswer::success(Json {{"taken", true}}));
    struct Case {
        const char* method;
        int status;
    };
    client().setToken("tok-123");
    for (const Case& c : {Case {"POST", 307}, Case {"GET", 302}, Case {"PUT", 308}, Case {"DELETE", 301}}) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        backend.clearRequests();
        backend.clearScripts();
        FakeAnswer moved = FakeAnswer::envelope(0, "moved", Json {{"id", 1}}, c.status);
        moved.headers.append(qMakePair(QByteArray("Location"), (elsewhere.apiBaseUrl() + "/order").toUtf8()));
        backend.script("*", "/v1/order", moved);
        quorval::RawResponse raw;
        const auto answer
            = call(c.method, "/order", {.body = Json {{"plan", 1}}, .requiresAuth = true, .rawResponse = &raw});
        EXPECT_EQ(answer.code, 500);
        EXPECT_EQ(answer.message, "Invalid response format from server");
        EXPECT_EQ(raw.statusCode, c.status);
        EXPECT_EQ(backend.requestCount("*", "/v1/order"), 1) << "no retry";
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty())
        << "the body and the token went to " << elsewhere.requests().value(0).header("Authorization").toStdString();
    EXPECT_FALSE(client().lastFailure());
}

// No cookie jar: only the header table's headers go out, and nothing a
// server set survives into later requests (a sign-out included).
TEST_F(ApiClientTest, ACookieTheServerSetsIsNeverSentBack)
{
    FakeAnswer withCookie = FakeAnswer::success(Json {{"token", "tok-123"}});
    withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=s-1; Path=/; Max-Age=3600")));
    backend.script("POST", "/v1/auth/login", withCookie);
    backend.script("*", "/v1/member", FakeAnswer::success(Json::object()));
    EXPECT_EQ(call("POST", "/auth/login", {.body = Json::object()}).code, 0);
    client().setToken("tok-123");
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true}).code, 0);
    client().setToken(std::nullopt);
    EXPECT_EQ(call("POST", "/member").code, 0);
    ASSERT_EQ(backend.requests().size(), 3);
    for (const fakes::FakeRequest& request : backend.requests())
        EXPECT_FALSE(request.hasHeader("Cookie")) << request.method.toStdString() << " " << request.path.toStdString()
                                                  << ": " << request.header("Cookie").toStdString();
}

TEST_F(ApiClientTest, ATokenChangeDropsTheAnswersOfTheOldIdentity)
{
    const std::int64_t before = client().sharedGeneration();
    client().setToken("a");
    client().setToken("a");
    client().setToken(std::nullopt);
    EXPECT_EQ(client().sharedGeneration(), before + 2);
}

} // namespace

// A request belongs to the session it was sent in: across a sign-out or
// another account's sign-in, a retry in its back-off sends nothing (neither
// without a token nor with the next account's), asks for no sign-in, and
// ends at once; a request that carries no token is not the session's.
TEST_F(ApiClientTest, ARetryInBackOffEndsWithItsSessionAndSendsNothingMore)
{
    struct Case {
        const char* name;
        std::optional<std::string> nextToken; // none: signed out
        bool requiresAuth;
        int sent; // requests the backend sees in all
        std::int64_t code;
    };
    const Case cases[] = {
        {"signed out", std::nullopt, true, 1, quorval::response_code::sessionEnded},
        {"another account signed in", "tok-B", true, 1, quorval::response_code::sessionEnded},
        {"a request without a token", "tok-B", false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session's back-off lasts 20 s: only its end can finish it in time.
        timing->scale[ApiWait::backoff] = c.requiresAuth ? 10 : 0.01;
        backend.clearRequests();
        timing->waits.clear();
        client().endSession();
        client().setToken("tok-A");
        backend.scriptOnce("GET", "/v1/member", FakeAnswer::hang());
        backend.script("GET", "/v1/member", FakeAnswer::success(Json {{"status", "active"}}));
        auto task = client().request<Json>("/member", {}, "GET",
            {.requiresAuth = c.requiresAuth, .timeout = std::chrono::seconds(30), .reportFailure = false});
        ASSERT_TRUE(testing_support::waitUntil([&] { return !timing->waitsOf(ApiWait::backoff).empty(); }));
        client().endSession();
        client().setToken(c.nextToken);
        const auto answer = testing_support::runTask(std::move(task), std::chrono::seconds(5));
        ASSERT_TRUE(answer.has_value()) << "the request waited out its back-off";
        EXPECT_EQ(answer->code, c.code) << answer->message;
        testing_support::spin(milliseconds(100));
        EXPECT_EQ(backend.requestCount("GET", "/v1/member"), c.sent);
        if (c.requiresAuth) {
            for (const fakes::FakeRequest& seen : backend.requests())
                EXPECT_EQ(seen.header("Authorization"), "Bearer tok-A");
        }
        EXPECT_EQ(authHookCalls, 0);
        backend.clearScripts();
    }
}

// An answer that arrives after its session ended reaches nobody: a refused
// configuration fetch asks no one to sign in, a success is no success, and
// a request still waiting for a free connection leaves unsent.
TEST_F(ApiClientTest, AnAnswerOfAnEndedSessionReachesNobody)
{
    struct Case {
        const char* name;
        QByteArray method;
        FakeAnswer answer;
    };
    const Case cases[] = {
        {"a refused configuration fetch", "POST", FakeAnswer::envelope(401, "Unauthorized")},
        {"a membership", "GET", FakeAnswer::success(Json {{"status", "active"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client().setToken("tok-A");
        backend.script(c.method, "/v1/member", c.answer);
        backend.hold(c.method, "/v1/member");
        auto task = client().request<Json>("/member", {}, c.method.toStdString(), {.requiresAuth = true});
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        client().endSession();
        client().setToken("tok-B");
        backend.release();
        const auto answer = testing_support::runTask(std::move(task), std::chrono::seconds(5));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->code, quorval::response_code::sessionEnded);
        EXPECT_FALSE(answer->data);
        EXPECT_EQ(authHookCalls, 0);
        backend.clearScripts();
    }

    // Six requests hold every connection for a while; the seventh waits in
    // the queue.
    auto busy = holdEveryConnection(FakeAnswer::success(nullptr).after(milliseconds(1500)));
    backend.script("POST", "/v1/order", FakeAnswer::success(Json {{"id", "o-1"}}));
    auto order = client().request<Json>("/order", {}, "POST",
        {.body = Json::object(),
            .requiresAuth = true,
            .timeout = std::chrono::seconds(1000),
            .repeat = RepeatRule::harmfulIfRepeated});
    ASSERT_TRUE(testing_support::waitUntil([] { return quorval::sharedHttpClient()->queued() == 1; }));
    client().endSession();
    const auto left = testing_support::runTask(std::move(order), std::chrono::seconds(5));
    ASSERT_TRUE(left.has_value()) << "the queued request waited for a connection";
    EXPECT_EQ(left->code, quorval::response_code::sessionEnded);
    for (auto& task : busy)
        EXPECT_TRUE(testing_support::runTask(std::move(task), std::chrono::seconds(10)).has_value());
    testing_support::spin(milliseconds(100));
    EXPECT_EQ(backend.requestCount("POST", "/v1/order"), 0);
}
