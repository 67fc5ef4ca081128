// The shared HTTP client: a reset lets requests in flight finish on the old
// client, which closes once, after its last reply has finished.

#include "api_test_support.h"

#include "core/startup_trace.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace api_testing;
using fakes::FakeAnswer;
using quorval::TracedHttpClient;

namespace {

// Checks when an HTTP client closes, by two routes. Some tests go through the API client and the
// shared slot, where a reset marks the client as closing and the next use gets a new one. Others
// own a TracedHttpClient and send exchanges on it directly, to count its closes or force one. In
// both, a client marked as closing stays usable for its replies until none is in flight, unless
// close() ends them.
class TracedHttpClientTest : public ApiFixture { };

TEST_F(TracedHttpClientTest, AResetLetsARequestInFlightFinishOnTheOldClient)
{
    backend.script("GET", "/v1/slow", FakeAnswer::success(Json {{"done", true}}).after(milliseconds(200)));
    backend.script("GET", "/v1/fast", FakeAnswer::success(nullptr));
    EXPECT_EQ(call("GET", "/fast").code, 0); // opens a pooled connection

    // This reference keeps the old client alive after the slot has let go of it, so its state can
    // still be read.
    const std::shared_ptr<TracedHttpClient> old = quorval::sharedHttpClient();
    auto task = client().request<Json>("/slow", {});
    // The reset has to hit a request that the backend already has and will answer only after 200
    // ms.
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("GET", "/v1/slow") == 1; }));
    quorval::resetSharedHttpClient();
    EXPECT_TRUE(old->closing());
    EXPECT_FALSE(old->closed());
    EXPECT_EQ(old->inFlight(), 1);

    const auto answer = testing_support::runTask(std::move(task));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0);
    EXPECT_EQ(answer->data, (Json {{"done", true}}));
    EXPECT_TRUE(old->closed());
    EXPECT_EQ(old->inFlight(), 0);

    // The next request opens a fresh connection on a new client.
    const int connections = backend.connectionCount();
    EXPECT_EQ(call("GET", "/fast").code, 0);
    EXPECT_NE(quorval::sharedHttpClient(), old);
    EXPECT_EQ(backend.connectionCount(), connections + 1);
}

// An answer that does not end where an answer should is cut off as a
// failure, not read into memory whole.
TEST_F(TracedHttpClientTest, AnAnswerLongerThanTheLimitIsAFailure)
{
    // The text alone is one byte over the limit of 16,777,216, and the JSON around it adds a few
    // more.
    backend.script("GET", "/v1/huge",
        FakeAnswer::success(Json {{"blob", std::string(TracedHttpClient::kAnswerSizeLimit + 1, 'x')}}));
    backend.script("GET", "/v1/fast", FakeAnswer::success(Json {{"blob", std::string(4096, 'x')}}));
    quorval::RequestOptions once;
    // With retries on, the huge answer could be fetched again before the failure is told.
    once.retry = false;
    const auto huge = call("GET", "/huge", once, std::chrono::seconds(30));
    EXPECT_NE(huge.code, 0);
    EXPECT_NE(huge.message.find("Answer longer than 16777216 bytes"), std::string::npos) << huge.message;
    // Cutting off one answer must leave the client fit for the next request.
    EXPECT_EQ(call("GET", "/fast").code, 0);
}

TEST_F(TracedHttpClientTest, AReplacedClientClosesAfterItsLastReplyAndOnlyOnce)
{
    backend.script("GET", "/v1/a", FakeAnswer::success(nullptr).after(milliseconds(50)));
    backend.script("GET", "/v1/b", FakeAnswer::closeConnection());
    TracedHttpClient traced;
    int closes = 0;
    // The action throws on purpose: an exception while closing must not escape, nor make the
    // client try to close a second time.
    traced.setCloseActionForTesting([&closes] {
        ++closes;
        throw std::runtime_error("ignored");
    });
    QNetworkRequest first(QUrl(backend.apiBaseUrl() + "/a"));
    QNetworkRequest second(QUrl(backend.apiBaseUrl() + "/b"));
    QPointer<quorval::HttpExchange> a = traced.send("GET", first);
    QPointer<quorval::HttpExchange> b = traced.send("GET", second);
    EXPECT_EQ(traced.inFlight(), 2);
    // Two requests are still in flight, so this only marks the client. The close comes when the
    // count falls from 2 to 0, whether a reply succeeded or failed.
    traced.markClosing();
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return a->isFinished() && b->isFinished(); }));
    EXPECT_NE(b->reply()->error(), QNetworkReply::NoError) << "a failed request counts too";
    EXPECT_EQ(traced.inFlight(), 0);
    EXPECT_EQ(closes, 1);
    // Both calls would close an idle client that is marked. Once it has closed, they do nothing.
    traced.closeIfIdle();
    traced.markClosing();
    EXPECT_EQ(closes, 1);
    a->deleteLater();
    b->deleteLater();
}

TEST_F(TracedHttpClientTest, TheStartUpTraceNamesTheFirstRequestWithoutItsQuery)
{
    // The trace is one instance for the whole process, and an earlier test's request would already
    // have taken the place of the first.
    quorval::StartupTrace::instance().reset();
    backend.script("GET", "/v1/public/server", FakeAnswer::success(nullptr));
    call("GET", "/public/server", {.query = {{"token", "secret"}}});
    const auto& details = quorval::StartupTrace::instance().details();
    // The whole text is compared, so any rest of ?token=secret would fail the test.
    EXPECT_EQ(
        details.value(QStringLiteral("first request sent")), QStringLiteral("GET https://127.0.0.1/v1/public/server"));
    EXPECT_EQ(details.value(QStringLiteral("first response")), QStringLiteral("HTTP 200"));
}

TEST_F(TracedHttpClientTest, OnlyTheClientInTheSlotIsReset)
{
    // Holding a also keeps its address from being used again, which makes comparing it with b
    // below reliable.
    const auto a = quorval::sharedHttpClient();
    quorval::resetSharedHttpClient(a.get());
    const auto b = quorval::sharedHttpClient();
    EXPECT_NE(a, b);
    // A late reset that names a client already replaced must not close its successor, which others
    // may be using.
    quorval::resetSharedHttpClient(a.get()); // a was already replaced
    EXPECT_EQ(quorval::sharedHttpClient(), b);
    EXPECT_FALSE(b->closing());
}

TEST_F(TracedHttpClientTest, ForcedCloseEndsRequestsInFlight)
{
    backend.script("GET", "/v1/hang", FakeAnswer::hang());
    TracedHttpClient traced;
    QPointer<quorval::HttpExchange> exchange
        = traced.send("GET", QNetworkRequest(QUrl(backend.apiBaseUrl() + "/hang")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requests().size() == 1; }));
    bool finished = false;
    // Connected before the close, because the signal has to come from within close(): the flag is
    // checked right after it, with no event loop run between.
    QObject::connect(exchange, &quorval::HttpExchange::finished, [&finished] { finished = true; });
    traced.close();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(traced.closed());
    EXPECT_EQ(traced.inFlight(), 0);
    EXPECT_EQ(traced.inner(), nullptr);
    // Closing ends the exchange but does not delete it; that is left to the caller of send().
    delete exchange.data();
}

TEST_F(TracedHttpClientTest, CertificateChecksStayOnWithoutTheExtraCa)
{
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.extraCaFile.clear();
    quorval::BuildSettings::overrideForTesting(settings);
    // The override must come before this reset, so that the next client is made under the settings
    // without the extra CA.
    quorval::resetSharedHttpClient();
    const auto answer = call("GET", "/anything", {.retry = false});
    EXPECT_EQ(answer.code, -1);
    // The TLS handshake fails before any request is sent, so the backend records none and the
    // caller gets -1 instead of an answer's code.
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
