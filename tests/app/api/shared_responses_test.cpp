// Sharing of the start-up answers during the bootstrap phase: one request
// for many callers, the age and identity rules, and what a write or a
// failure does to the table.

#include "api_test_support.h"

using namespace api_testing;
using fakes::FakeAnswer;
using quorval::SharedResponse;
using quorval::SharedResponses;

namespace {

// Opens a bootstrap phase for a client with a token, sends requests to the fake backend and checks
// both ends: how many requests arrived and what the table holds. Tests that need an entry of a
// certain token put a prefilled one into the table, the others let a real request fill it. Time
// comes from the fixture's timing, so ages are made by moving its clock and not by waiting.
class SharedResponsesTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // 8 s attempts last 800 ms: room for the answers' delays.
        timing->scale[ApiWait::attemptLimit] = 0.1;
        // Waiters keep their real 18 s: a loaded machine must not make them
        // give up and send their own request.
        timing->scale[ApiWait::sharedAnswer] = 1.0;
        client().setToken("tok-a");
        client().beginBootstrapPhase();
        // Beginning the phase also holds the requests that would share. Releasing them here leaves
        // the phase open, so answers are shared but nothing waits for the phase itself.
        client().releaseBootstrapWaiters();
    }

    SharedResponses& table() { return client().sharedResponses(); }

    static QCoro::Task<quorval::ApiResponse<Json>> getMember()
    {
        return client().request<Json>("/member", {}, "GET", {.requiresAuth = true, .cacheable = true});
    }
};

// A key is the upper-case method, a space and the whole path. Method and path must match together,
// so POST /member has none, and a query string spoils the match. An empty JSON object counts as no
// body, while {"id": 1} makes the request one of its own.
TEST(SharedResponseKey, OnlyTheSevenStartUpRequestsWithoutABodyShare)
{
    struct Case {
        const char* method;
        const char* path;
        std::optional<Json> body;
        // No value means the request is not shared.
        std::optional<std::string> key;
    };
    const std::vector<Case> cases = {
        {"GET", "/member", std::nullopt, "GET /member"},
        {"get", "/member", std::nullopt, "GET /member"},
        {"POST", "/member", std::nullopt, std::nullopt},
        {"POST", "/public/product", Json::object(), "POST /public/product"},
        {"POST", "/public/product", Json {{"id", 1}}, std::nullopt},
        {"GET", "/notices/unread-count", std::nullopt, "GET /notices/unread-count"},
        {"GET", "/public/server?x=1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedResponses::sharedResponseKey(c.method, c.path, c.body), c.key) << c.method << " " << c.path;
}

TEST_F(SharedResponsesTest, TwoCallersInThePhaseShareOneRequest)
{
    backend.script("GET", "/v1/member", FakeAnswer::success(Json {{"status", "active"}}).after(milliseconds(100)));
    // QCoro tasks start running when they are called, so both callers are under way before either
    // is awaited. The 100 ms delay keeps the first request unanswered while the second caller
    // arrives.
    auto first = getMember();
    auto second = getMember();
    const auto a = testing_support::runTask(std::move(first));
    const auto b = testing_support::runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->code, 0);
    EXPECT_EQ(a->data, b->data);
    // Equal data alone would not prove sharing, since a second request would get the same scripted
    // answer. The count does.
    EXPECT_EQ(backend.requestCount("GET", "/v1/member"), 1);
}

TEST_F(SharedResponsesTest, AnAnswerOlderThanThirtySecondsIsNotHandedOut)
{
    backend.script("GET", "/v1/member", FakeAnswer::success(Json {{"status", "active"}}));
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true, .cacheable = true}).code, 0);
    // The clock is in milliseconds. An age of exactly 30,000 is still handed out; the further
    // 1,000 below makes it 31,000, and the request is sent again.
    timing->now += 30'000;
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true, .cacheable = true}).code, 0);
    EXPECT_EQ(backend.requestCount("GET", "/v1/member"), 1) << "30 s is still young";
    timing->now += 1'000;
    EXPECT_EQ(call("GET", "/member", {.requiresAuth = true, .cacheable = true}).code, 0);
    EXPECT_EQ(backend.requestCount("GET", "/v1/member"), 2);
    // A clock set back counts as young.
    timing->now -= 120'000;
    // The entry was renewed at start + 31,000 ms and the clock now reads start - 89,000, which
    // gives an age of -120,000.
    EXPECT_TRUE(table().lookup("GET /member", client().token()));
}

TEST_F(SharedResponsesTest, IdentityBoundAnswersGoOnlyToTheSameToken)
{
    // An entry holds the whole envelope with its code. The caller is given only the data part.
    const Json body = {{"code", 0}, {"data", {{"from", "cache"}}}};
    // Both entries belong to tok-other while the client sends tok-a. Only the member answer
    // depends on who asks, so only that one must be passed over.
    table().put(SharedResponse::prefilled("GET /member", std::string("tok-other"), body, timing->now));
    table().put(SharedResponse::prefilled("GET /public/server", std::string("tok-other"), body, timing->now));
    backend.script("GET", "/v1/member", FakeAnswer::success(Json {{"from", "backend"}}));

    const auto member = call("GET", "/member", {.requiresAuth = true, .cacheable = true});
    // The inner parentheses are needed: braces do not shield their commas from the macro, which
    // would otherwise see too many arguments.
    EXPECT_EQ(member.data, (Json {{"from", "backend"}}));
    const auto servers = call("GET", "/public/server", {.cacheable = true});
    EXPECT_EQ(servers.data, (Json {{"from", "cache"}}));
    EXPECT_EQ(backend.requestCount("GET", "/v1/public/server"), 0);
}

TEST_F(SharedResponsesTest, AWriteClosesThePhaseAndDropsOnlyIdentityBoundAnswers)
{
    const Json body = {{"code", 0}};
    table().put(SharedResponse::prefilled("GET /member", client().token(), body, timing->now));
    table().put(SharedResponse::prefilled("GET /bonus", client().token(), body, timing->now));
    table().put(SharedResponse::prefilled("GET /public/server", client().token(), body, timing->now));
    // Taken after the three entries are in, so that the difference measured below comes from the
    // login alone.
    const std::int64_t generation = client().sharedGeneration();
    backend.script("POST", "/v1/login", FakeAnswer::success(nullptr));

    call("POST", "/login", {.body = Json {{"email", "a@b.c"}}});
    EXPECT_FALSE(table().phaseOpen());
    EXPECT_FALSE(table().entries().contains("GET /member"));
    EXPECT_FALSE(table().entries().contains("GET /bonus"));
    EXPECT_TRUE(table().entries().contains("GET /public/server"));
    // The generation rises once for the write, not once for each of the two entries dropped.
    EXPECT_EQ(client().sharedGeneration(), generation + 1);

    // A read changes nothing.
    call("GET", "/login");
    EXPECT_EQ(client().sharedGeneration(), generation + 1);
}

TEST_F(SharedResponsesTest, AFailedSharedRequestReleasesItsWaitersAtOnce)
{
    // The two one-time answers are used up in order: the request that is shared gets the HTML
    // page, the one sent after it gets the good answer.
    backend.scriptOnce("GET", "/v1/member", FakeAnswer::raw(200, "<html/>", "text/html").after(milliseconds(100)));
    backend.scriptOnce("GET", "/v1/member", FakeAnswer::success(Json {{"status", "active"}}));
    auto first = getMember();
    auto second = getMember();
    const auto a = testing_support::runTask(std::move(first));
    // The limit of 3 s lies far below the 18 s a waiter would stay by itself, so an answer in time
    // shows that the failure woke it.
    const auto b = testing_support::runTask(std::move(second), std::chrono::seconds(3));
    ASSERT_TRUE(a);
    // HTTP status 200 does not make it a success: a body that is not JSON is told as code 500.
    EXPECT_EQ(a->code, 500);
    ASSERT_TRUE(b) << "the waiter was not released";
    EXPECT_EQ(b->code, 0);
    // The waiter does not inherit the failure but sends a request of its own, the second one
    // counted.
    EXPECT_EQ(backend.requestCount("GET", "/v1/member"), 2);
    // The failure stays noted under the key, with the base URL it happened at, even though the
    // waiter's request then succeeded.
    EXPECT_EQ(table().failedEndpoints().at("GET /member"), backend.apiBaseUrl());
}

TEST_F(SharedResponsesTest, AWaiterStillGetsItsAnswerWhenTheEntryWasDroppedMeanwhile)
{
    backend.script("GET", "/v1/public/server", FakeAnswer::success(Json::array({1, 2})).after(milliseconds(150)));
    auto first = client().request<Json>("/public/server", {}, "GET", {.cacheable = true});
    auto second = client().request<Json>("/public/server", {}, "GET", {.cacheable = true});
    // The table must be cleared after the request has left and before its answer, which comes 150
    // ms later. Cleared earlier, there might be no entry to drop.
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requests().size() == 1; }));
    client().clearSharedResponses();
    const auto a = testing_support::runTask(std::move(first));
    const auto b = testing_support::runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->data, Json::array({1, 2}));
    // Still one request: losing the table's entry neither cuts the waiter off from the pending
    // answer nor makes it ask again.
    EXPECT_EQ(backend.requests().size(), 1);
}

TEST_F(SharedResponsesTest, AnAnswerWithoutCodeSucceedsButIsNotShared)
{
    // The body has data but no code. The caller reads that as success, yet the table does not keep
    // it, so the second call reaches the backend too.
    backend.script("GET", "/v1/bonus", FakeAnswer::raw(200, R"({"data":{"n":1}})"));
    EXPECT_EQ(call("GET", "/bonus", {.requiresAuth = true, .cacheable = true}).code, 0);
    EXPECT_FALSE(table().entries().contains("GET /bonus"));
    EXPECT_EQ(call("GET", "/bonus", {.requiresAuth = true, .cacheable = true}).code, 0);
    EXPECT_EQ(backend.requestCount("GET", "/v1/bonus"), 2);
}

TEST_F(SharedResponsesTest, WhileThePhaseHoldsItsWaitersSharedRequestsWaitForIt)
{
    client().beginBootstrapPhase(); // waiters held again
    backend.script("GET", "/v1/public/server", FakeAnswer::success(Json::array()));
    auto waiting = client().request<Json>("/public/server", {}, "GET", {.cacheable = true});
    // The event loop runs for 100 ms, giving the request time to go out if nothing held it.
    // Without that, the count of 0 would prove little.
    testing_support::spin(milliseconds(100));
    EXPECT_EQ(backend.requests().size(), 0);
    client().releaseBootstrapWaiters();
    EXPECT_TRUE(testing_support::runTask(std::move(waiting)));
    EXPECT_EQ(backend.requests().size(), 1);
    // The wait is bounded by the phase's 60 s.
    EXPECT_EQ(timing->waitsOf(ApiWait::bootstrapPhase), (std::vector<milliseconds> {std::chrono::seconds(60)}));
}

TEST_F(SharedResponsesTest, OutsideThePhaseOnlyInternalRequestsOpenEntries)
{
    // Neither call below sets cacheable, so the internal flag alone makes the difference between
    // no entry and one.
    client().endBootstrapPhase();
    backend.script("GET", "/v1/ed25519.pub", FakeAnswer::success(Json {{"key", "k"}}));
    call("GET", "/ed25519.pub");
    EXPECT_TRUE(table().entries().empty());
    call("GET", "/ed25519.pub", {.internal = true});
    EXPECT_TRUE(table().entries().contains("GET /ed25519.pub"));
}

} // namespace
