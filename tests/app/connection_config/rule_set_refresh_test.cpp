// The rule-set refresh against a loopback HTTPS server that the test CA
// vouches for: entity tags, the 24 h throttle, and files replaced only by a
// complete download.

#include "config_test_support.h"

#include "api/traced_http_client.h"

#include "connection/config/config_helper.h"
#include "connection/config/rule_set_files.h"
#include "connection/config/rule_set_refresh.h"
#include "fakes/fake_backend.h"
#include "support/test_support.h"

#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace quorval;
using config_test::kValidRule;
using config_test::RuleSetWorld;
using testing_support::runTask;

using quorval::TracedHttpClient;

namespace {

// Times in the store and in the test clock are in milliseconds, so an hour is 3,600,000. The LL
// suffix makes the product 64-bit.
constexpr std::int64_t kHour = 60LL * 60 * 1000;

// Serves "/<name>" with a set answer and notes every request.
class RuleSetServer {
public:
    // Tests fill this by position, so the order of the fields matters. The tags are a list so that
    // an answer can carry none, one or several ETag headers.
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QByteArray> etags;
        bool hold = false; // never answers
        QByteArray location = {}; // a redirect's target
    };
    struct Request {
        std::string name;
        QByteArray ifNoneMatch;
    };

    // Tests may change an entry between passes, because it is looked up anew for each request. A
    // name without an entry is answered with 404.
    std::map<std::string, Answer> answers;
    // Kept in order of arrival; some tests rely on this and compare entries by index.
    std::vector<Request> requests;

    enum class Scheme { https, plainHttp };
    // Both schemes share the same route and differ in whether TLS is set up. That has to happen
    // before listen, so that the first connection is already encrypted.
    explicit RuleSetServer(Scheme scheme = Scheme::https)
    {
        if (scheme == Scheme::https) {
            const auto tls = fakes::TlsIdentity::fromPemFiles(
                QStringLiteral(TEST_CERT_DIR "/server.pem"), QStringLiteral(TEST_CERT_DIR "/server.key"));
            EXPECT_TRUE(tls.has_value());
            server_.sslSetup(tls->certificate, tls->key);
        }
        // "<arg>" matches one path segment, which becomes the key into answers. The responder is
        // passed on by move because a held answer has to outlive this call.
        server_.route(
            "/<arg>", [this](const QString& name, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                answer(name.toStdString(), request, std::move(responder));
            });
        // Port 0 lets the system pick a free port, so servers in one test or in parallel runs
        // don't collide. A result of 0 means that listening failed.
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        EXPECT_NE(port_, 0);
    }

    std::string url(const std::string& name) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + name; }
    // Changes just the text of the address; whether the server speaks TLS was settled in the
    // constructor. A TLS server can thus be named by a plain address to check that it is not
    // asked.
    std::string plainUrl(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    int requestsFor(const std::string& name) const
    {
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.name == name; }));
    }

private:
    void answer(const std::string& name, const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        // Noted before the answer is chosen, so held and unknown requests count too.
        requests.push_back({name, request.value("if-none-match")});
        const auto found = answers.find(name);
        const Answer answer = found == answers.end() ? Answer {404, {}, {}, false} : found->second;
        if (answer.hold) {
            // Keeping the responder without writing to it leaves the request open, so the client
            // has to give up by its own time limit. The return is needed because the responder has
            // been moved away.
            held_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        QHttpServerResponse response(QByteArrayLiteral("application/octet-stream"), answer.body,
            static_cast<QHttpServerResponse::StatusCode>(answer.status));
        // Adds one header line per tag; two entries send two separate ETag headers.
        for (const QByteArray& etag : answer.etags)
            response.addHeader(QByteArrayLiteral("ETag"), etag);
        if (!answer.location.isEmpty())
            response.addHeader(QByteArrayLiteral("Location"), answer.location);
        response.write(std::move(responder));
    }

    QHttpServer server_;
    quint16 port_ = 0;
    // Declared after server_, so the held responders are destroyed before the server they came
    // from.
    std::vector<std::unique_ptr<QHttpServerResponder>> held_;
};

// Answers every request with a 200 and the body's length at once, then
// sends the body in pieces, one every `gap`: a large file on a slow link.
// With `stallAfter` it stops sending after that many pieces and holds the
// connection open.
class TricklingServer {
public:
    // Speaks HTTP by hand over a TLS socket so that it controls when each piece leaves. The
    // default stallAfter of -1 equals no piece index, as those start at 0, so the whole body is
    // sent.
    TricklingServer(QByteArray body, int pieces, std::chrono::milliseconds gap, int stallAfter = -1)
        : body_(std::move(body))
        , pieces_(pieces)
        , gap_(gap)
        , stallAfter_(stallAfter)
    {
        const auto tls = fakes::TlsIdentity::fromPemFiles(
            QStringLiteral(TEST_CERT_DIR "/server.pem"), QStringLiteral(TEST_CERT_DIR "/server.key"));
        EXPECT_TRUE(tls.has_value());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(tls->certificate);
        config.setPrivateKey(tls->key);
        server_.setSslConfiguration(config);
        // Signalled once the TLS handshake is done, so serve gets an encrypted socket. The loop
        // drains the queue in case several connections are waiting.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }

    std::string url(const std::string& name) const
    {
        return "https://127.0.0.1:" + std::to_string(server_.serverPort()) + "/" + name;
    }
    int piecesSent() const { return sent_; }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(&server_);
        // The request may arrive in several reads, so its text is gathered in a buffer shared by
        // the calls of the handler for this socket.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // Looked up before the new bytes are added: the answer starts on the read that
            // completes the blank line, and later data cannot start a second one.
            const bool started = request->contains("\r\n\r\n");
            request->append(socket->readAll());
            if (!started && request->contains("\r\n\r\n"))
                answer(socket);
        });
    }

    void answer(QTcpSocket* socket)
    {
        // The full length is announced before any of the body is sent, which lets the client tell
        // a stalled or cut-off body from a complete one.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
        // The timer goes with the socket, so a client that gives up ends it.
        auto* timer = new QTimer(socket);
        timer->setInterval(gap_);
        // The piece index lives in the lambda, so each connection starts at 0, while sent_ adds up
        // over the whole server. The stall test comes before the write: with stallAfter 2, pieces
        // 0 and 1 go out and the third tick stops the timer with the socket still open.
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, piece = 0]() mutable {
            if (piece == stallAfter_) {
                timer->stop();
                return;
            }
            // Rounded up so that the pieces cover the whole body. For 65540 bytes in 8 pieces the
            // size is 8193: seven full pieces make 57351 bytes and mid cuts the last one to the
            // remaining 8189.
            const qsizetype size = (body_.size() + pieces_ - 1) / pieces_;
            socket->write(body_.mid(piece * size, size));
            ++sent_;
            if (++piece == pieces_)
                timer->stop();
        });
        timer->start();
    }

    QSslServer server_;
    QByteArray body_;
    int pieces_;
    std::chrono::milliseconds gap_;
    int stallAfter_;
    int sent_ = 0;
};

class RuleSetRefreshTest : public ::testing::Test {
protected:
    RuleSetWorld world;
    RuleSetServer server;

    // Without this the self-made server certificate would be refused and each https download in
    // these tests would fail.
    void SetUp() override { world.trustTestCa(); }

    // Sets the addresses in memory, as a config build would, without writing them to the store.
    void remember(const RuleSetUrls& urls) { ConfigHelper::setRuleSetUrls(urls); }

    // Runs one pass to its end and gives the number of files replaced. A pass that does not finish
    // within 20 seconds gives -1, which matches no expected count.
    int refresh()
    {
        const std::optional<int> refreshed = runTask(refreshRuleSets(), std::chrono::seconds(20));
        EXPECT_TRUE(refreshed.has_value());
        return refreshed.value_or(-1);
    }

    QString etag(const std::string& name)
    {
        const auto stored = world.store().getString(rule_set_keys::etagPrefix + QString::fromStdString(name));
        return stored.hasValue() ? stored.value() : QStringLiteral("<none>");
    }
    void setEtag(const std::string& name, const QString& value)
    {
        world.store().setString(rule_set_keys::etagPrefix + QString::fromStdString(name), value);
    }
    std::optional<std::int64_t> lastRefresh()
    {
        return world.store().getInt(rule_set_keys::lastRefreshMs).toOptional();
    }
    // Downloads are written to a ".new" sibling first; one left in the folder would mean that a
    // rename or a clean-up was missed.
    bool noSiblingsLeft() const
    {
        return QDir(world.rulesDir()).entryList({QStringLiteral("*.new")}, QDir::Files).isEmpty();
    }
};

} // namespace

TEST_F(RuleSetRefreshTest, DownloadsReplaceFilesAndKeepTheirEntityTags)
{
    const QByteArray fresh("SRS\x02fresh");
    server.answers["a.srs"] = {200, fresh, {"\"v2\""}};
    server.answers["b.srs"] = {200, fresh, {}};
    world.writeRule("a.srs", kValidRule);
    setEtag("a.srs", "\"v1\"");
    setEtag("b.srs", "\"old\"");
    world.writeRule("b.srs", kValidRule);
    remember({{"a.srs", server.url("a.srs")}, {"b.srs", server.url("b.srs")}});

    EXPECT_EQ(refresh(), 2);
    EXPECT_EQ(world.readRule("a.srs"), fresh);
    EXPECT_EQ(world.readRule("b.srs"), fresh);
    EXPECT_EQ(etag("a.srs"), QStringLiteral("\"v2\""));
    // An answer without an entity tag clears the stored one.
    EXPECT_EQ(etag("b.srs"), QStringLiteral("<none>"));
    // Index 0 is a.srs because the addresses are asked in the order they were remembered.
    EXPECT_EQ(server.requests[0].ifNoneMatch, QByteArray("\"v1\""));
    EXPECT_EQ(lastRefresh(), world.now);
    EXPECT_TRUE(noSiblingsLeft());
}

TEST_F(RuleSetRefreshTest, AnswersThatReplaceNothing)
{
    struct Case {
        const char* name;
        RuleSetServer::Answer answer;
    };
    // The answers offer the tag "v2" where they carry one, while the stored tag is "v1", so a tag
    // taken over without its file would show.
    const Case cases[] = {
        {"not modified", {304, {}, {"\"v2\""}}},
        {"body without the header", {200, "{\"rules\":[]}", {"\"v2\""}}},
        {"three-byte body", {200, "SRS", {"\"v2\""}}},
        {"not found", {404, "SRS\x01", {"\"v2\""}}},
        {"server error", {500, "SRS\x01", {}}},
    };
    for (const Case& c : cases) {
        // Each case stamps its pass, so the clock has to move by more than 24 hours or the
        // throttle would skip the next one.
        world.now += 25 * kHour;
        server.answers["a.srs"] = c.answer;
        world.writeRule("a.srs", kValidRule);
        setEtag("a.srs", "\"v1\"");
        remember({{"a.srs", server.url("a.srs")}});
        EXPECT_EQ(refresh(), 0) << c.name;
        EXPECT_EQ(world.readRule("a.srs"), kValidRule) << c.name;
        // The stored tag has to describe the file on disk. Were "v2" kept beside the old file, a
        // later "not modified" would confirm content that was never saved.
        EXPECT_EQ(etag("a.srs"), QStringLiteral("\"v1\"")) << c.name;
        EXPECT_EQ(lastRefresh(), world.now) << c.name;
    }
    EXPECT_EQ(server.requests.back().ifNoneMatch, QByteArray("\"v1\""));
}

// A download that does not end where a rule set should, and a redirect away
// from https, replace nothing; a redirect to another https address is taken.
TEST_F(RuleSetRefreshTest, AnOversizedAnswerAndARedirectToPlainHttpReplaceNothing)
{
    // This server would hand out a good rule set, so a client that followed the redirect would
    // replace the file and leave a request behind.
    RuleSetServer plain(RuleSetServer::Scheme::plainHttp);
    const QByteArray fresh("SRS\x02fresh");
    plain.answers["a.srs"] = {200, fresh, {}};
    server.answers["b.srs"] = {200, fresh, {}};
    struct Case {
        const char* name;
        RuleSetServer::Answer answer;
        int refreshed;
    };
    // The first body has a valid header and is four bytes over kAnswerSizeLimit, so its length
    // alone is the reason to refuse it.
    const Case cases[] = {
        {"longer than the limit", {200, "SRS\x01" + QByteArray(TracedHttpClient::kAnswerSizeLimit, 'x'), {}}, 0},
        {"redirected to plain http", {302, {}, {}, false, QByteArray::fromStdString(plain.plainUrl("a.srs"))}, 0},
        {"redirected to https", {302, {}, {}, false, QByteArray::fromStdString(server.url("b.srs"))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.now += 25 * kHour;
        server.answers["a.srs"] = c.answer;
        world.writeRule("a.srs", kValidRule);
        remember({{"a.srs", server.url("a.srs")}});
        EXPECT_EQ(refresh(), c.refreshed);
        // In the redirected case the body comes from b.srs but is saved as a.srs: the file name
        // follows the remembered entry, not the address that finally answered.
        EXPECT_EQ(world.readRule("a.srs"), c.refreshed ? fresh : kValidRule);
    }
    EXPECT_EQ(plain.requestsFor("a.srs"), 0);
}

TEST_F(RuleSetRefreshTest, StoredEntityTagIsSentOnlyWhileTheLocalFileIsValid)
{
    // Otherwise a "not modified" answer would leave a lost or broken file
    // without a valid copy for good.
    const QByteArray fresh("SRS\x02fresh");
    server.answers["lost.srs"] = {200, fresh, {"\"v1\""}};
    server.answers["broken.srs"] = {200, fresh, {"\"v1\""}};
    setEtag("lost.srs", "\"v1\"");
    setEtag("broken.srs", "\"v1\"");
    // Two bytes fail the header test, while lost.srs has no file at all. Both keep a stored tag
    // equal to the server's, the case in which sending it could bring a "not modified".
    world.writeRule("broken.srs", "SR");
    remember({{"lost.srs", server.url("lost.srs")}, {"broken.srs", server.url("broken.srs")}});

    EXPECT_EQ(refresh(), 2);
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_TRUE(server.requests[0].ifNoneMatch.isEmpty());
    EXPECT_TRUE(server.requests[1].ifNoneMatch.isEmpty());
    EXPECT_EQ(world.readRule("lost.srs"), fresh);
    EXPECT_EQ(world.readRule("broken.srs"), fresh);
}

TEST_F(RuleSetRefreshTest, SeveralEntityTagsStoreNothing)
{
    server.answers["a.srs"] = {200, "SRS\x02", {"\"v2\"", "\"v3\""}};
    world.writeRule("a.srs", kValidRule);
    setEtag("a.srs", "\"v1\"");
    remember({{"a.srs", server.url("a.srs")}});
    // Two tags don't spoil the download: the file is replaced and counted, but neither tag is
    // stored and the earlier one stays.
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(world.readRule("a.srs"), QByteArray("SRS\x02"));
    EXPECT_EQ(etag("a.srs"), QStringLiteral("\"v1\""));

    EXPECT_TRUE(hasSeveralEntityTags("\"v2\", \"v3\""));
    EXPECT_TRUE(hasSeveralEntityTags("W/\"a\",\"b\""));
    // A comma inside the quotes belongs to the tag, so W/"a,b" is a single tag, while W/"a","b"
    // above is two. Splitting at each comma would get this wrong.
    EXPECT_FALSE(hasSeveralEntityTags("W/\"a,b\""));
    EXPECT_FALSE(hasSeveralEntityTags("\"v2\""));
}

TEST_F(RuleSetRefreshTest, OnlyHttpsAddressesAreAsked)
{
    server.answers["a.srs"] = {200, "SRS\x02", {}};
    // The first address points at a server that is listening, so the missing request comes from
    // the scheme check and not from a failed connection.
    remember({{"a.srs", server.plainUrl("a.srs")}, {"b.srs", "ftp://127.0.0.1/b.srs"}, {"c.srs", "::"}});
    EXPECT_EQ(refresh(), 0);
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(world.readRule("a.srs"), std::nullopt);
    // A pass that found nothing to ask is still stamped and starts the 24-hour wait.
    EXPECT_EQ(lastRefresh(), world.now);
}

TEST_F(RuleSetRefreshTest, CertificatesAreCheckedAgainstTheTrustedAuthorities)
{
    world.trustTestCa();
    // Takes the environment SetUp prepared and changes just its TLS part, so the missing trust is
    // the one difference from a pass that works.
    RuleSetEnvironment untrusting = ruleSetEnvironment();
    untrusting.tls = QSslConfiguration::defaultConfiguration();
    setRuleSetEnvironment(untrusting);
    server.answers["a.srs"] = {200, "SRS\x02", {"\"v2\""}};
    remember({{"a.srs", server.url("a.srs")}});
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(world.readRule("a.srs"), std::nullopt);
    EXPECT_EQ(etag("a.srs"), QStringLiteral("<none>"));
}

TEST_F(RuleSetRefreshTest, OnePassPerDayWhateverTheDownloadsDid)
{
    server.answers["a.srs"] = {200, "SRS\x02", {}};
    remember({{"a.srs", server.url("a.srs")}});
    struct Case {
        const char* name;
        std::optional<std::int64_t> lastBeforeNow; // none: not stored
        bool passes;
    };
    // The limit is exact: one millisecond short of 24 hours still waits, 24 hours passes. A stamp
    // in the future, as left when the clock is set back, must pass, or refreshes would stop until
    // the clock caught up.
    const Case cases[] = {
        {"never", std::nullopt, true},
        {"an hour ago", kHour, false},
        {"just now", 0, false},
        {"almost a day ago", 24 * kHour - 1, false},
        {"a day ago", 24 * kHour, true},
        {"25 hours ago", 25 * kHour, true},
        {"in the future", -kHour, true},
    };
    for (const Case& c : cases) {
        // The jump sets the stamp of the case before far in the past, and each case then writes or
        // removes its own. For "in the future" the stamp is now minus -1 hour, an hour ahead.
        world.now += 100 * kHour;
        if (c.lastBeforeNow)
            world.store().setInt(rule_set_keys::lastRefreshMs, world.now - *c.lastBeforeNow);
        else
            world.store().remove(rule_set_keys::lastRefreshMs);
        const std::size_t before = server.requests.size();
        refresh();
        // Counts requests rather than the result, because a throttled pass and a pass that
        // replaced nothing both return 0.
        EXPECT_EQ(server.requests.size() - before, c.passes ? 1u : 0u) << c.name;
        if (c.passes) {
            EXPECT_EQ(lastRefresh(), world.now) << c.name;
        }
    }
    // A stored value of another type counts as none.
    world.store().setString(rule_set_keys::lastRefreshMs, QStringLiteral("yesterday"));
    EXPECT_EQ(refresh(), 1);
}

TEST_F(RuleSetRefreshTest, APassInWhichEveryDownloadFailedStillWaitsADay)
{
    // Listening and closing again gives a port number that was free a moment ago, so the
    // connection is refused at once instead of running into a time limit.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string unreachable = "https://127.0.0.1:" + std::to_string(closed.serverPort()) + "/a.srs";
    closed.close();
    server.answers["b.srs"] = {503, {}, {}};
    remember({{"a.srs", unreachable}, {"b.srs", server.url("b.srs")}});
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(lastRefresh(), world.now);

    world.now += 23 * kHour;
    EXPECT_EQ(refresh(), 0);
    // Still the one request from the first pass: 23 hours is short of a day, even though nothing
    // was downloaded.
    EXPECT_EQ(server.requestsFor("b.srs"), 1);
}

TEST_F(RuleSetRefreshTest, AnAnswerThatNeverComesIsGivenUp)
{
    // The first value limits how long a connection may stall, the second how long the answer may
    // take to begin. Here the 300 ms answer limit is what ends the wait for slow.srs.
    world.setTimeouts(std::chrono::milliseconds(5000), std::chrono::milliseconds(300));
    server.answers["slow.srs"] = {200, "SRS\x02", {}, true};
    server.answers["a.srs"] = {200, "SRS\x02", {}};
    world.writeRule("slow.srs", kValidRule);
    remember({{"slow.srs", server.url("slow.srs")}, {"a.srs", server.url("a.srs")}});
    // The 1 is a.srs, asked after slow.srs was given up: one lost answer does not end the pass.
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(world.readRule("slow.srs"), kValidRule);
    EXPECT_EQ(world.readRule("a.srs"), QByteArray("SRS\x02"));
}

TEST_F(RuleSetRefreshTest, ABodyThatTakesLongerThanTheAnswerLimitStillArrives)
{
    // The answer comes at once; the body takes several times the answer
    // limit, but never stalls for as long as a connection may.
    world.setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(200));
    const QByteArray large = QByteArray("SRS\x03") + QByteArray(64 * 1024, 'r');
    // Eight pieces 100 ms apart take about 800 ms, four times the 200 ms answer limit, while each
    // gap stays far below the 2000 ms a connection may stall.
    TricklingServer slow(large, 8, std::chrono::milliseconds(100));
    world.writeRule("a.srs", kValidRule);
    remember({{"a.srs", slow.url("a.srs")}});
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(slow.piecesSent(), 8);
    EXPECT_EQ(world.readRule("a.srs"), large);
    EXPECT_TRUE(noSiblingsLeft());
}

TEST_F(RuleSetRefreshTest, ABodyThatStallsIsGivenUpAndTheOldFileStays)
{
    world.setTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(5000));
    const QByteArray large = QByteArray("SRS\x03") + QByteArray(64 * 1024, 'r');
    // Two pieces leave within about 40 ms, then nothing follows, so the 300 ms stall limit ends
    // the download. The part received begins with a valid header, so the header test alone would
    // not keep it out.
    TricklingServer stalled(large, 8, std::chrono::milliseconds(20), 2);
    world.writeRule("a.srs", kValidRule);
    remember({{"a.srs", stalled.url("a.srs")}});
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(stalled.piecesSent(), 2);
    EXPECT_EQ(world.readRule("a.srs"), kValidRule);
    EXPECT_TRUE(noSiblingsLeft());
}

TEST_F(RuleSetRefreshTest, WithoutTheStoreThePassRunsWithoutThrottleTagsOrTimeStamp)
{
    server.answers["a.srs"] = {200, "SRS\x02", {"\"v2\""}};
    world.writeRule("a.srs", kValidRule);
    setEtag("a.srs", "\"v1\"");
    // An hour-old stamp would hold the pass back if it could be read; the store is switched off
    // after it is written.
    world.store().setInt(rule_set_keys::lastRefreshMs, world.now - kHour);
    world.setStoreAvailable(false);
    remember({{"a.srs", server.url("a.srs")}});
    EXPECT_EQ(refresh(), 1);
    EXPECT_TRUE(server.requests[0].ifNoneMatch.isEmpty());
    // Switched on again to look inside: the old tag and stamp must be untouched, although the
    // download succeeded and brought a new tag.
    world.setStoreAvailable(true);
    EXPECT_EQ(etag("a.srs"), QStringLiteral("\"v1\""));
    EXPECT_EQ(lastRefresh(), world.now - kHour);
}

TEST_F(RuleSetRefreshTest, AddressesComeFromTheLastBuildOrElseFromTheStore)
{
    server.answers["a.srs"] = {200, "SRS\x02", {}};
    server.answers["b.srs"] = {200, "SRS\x02", {}};
    // The store names b.srs and the memory a.srs, so the request that arrives tells which source
    // was used.
    saveRuleSetUrls({{"b.srs", server.url("b.srs")}});

    remember({{"a.srs", server.url("a.srs")}});
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(server.requestsFor("a.srs"), 1);
    EXPECT_EQ(server.requestsFor("b.srs"), 0);

    world.now += 25 * kHour;
    // Drops the remembered addresses, as after a restart, which leaves the stored ones as the
    // source.
    ConfigHelper::resetForTesting();
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(server.requestsFor("b.srs"), 1);

    world.now += 25 * kHour;
    world.store().remove(rule_set_keys::urlsJson);
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(server.requests.size(), 2u);
}

TEST_F(RuleSetRefreshTest, WithoutAHostFolderNothingIsTouched)
{
    server.answers["a.srs"] = {200, "SRS\x02", {}};
    remember({{"a.srs", server.url("a.srs")}});
    world.setHostFolder(std::nullopt);
    EXPECT_EQ(refresh(), 0);
    world.setHostFolder(QString());
    EXPECT_EQ(refresh(), 0);
    EXPECT_TRUE(server.requests.empty());
    // No stamp is written, so a trigger after a folder becomes available is not held back for a
    // day.
    EXPECT_EQ(lastRefresh(), std::nullopt);
}

TEST_F(RuleSetRefreshTest, ASecondTriggerDuringAPassRunsNoSecondPass)
{
    world.setTimeouts(std::chrono::milliseconds(5000), std::chrono::milliseconds(500));
    // The held answer keeps the first pass running until its 500 ms limit, long enough to trigger
    // the second.
    server.answers["slow.srs"] = {200, "SRS\x02", {}, true};
    remember({{"slow.srs", server.url("slow.srs")}});

    // The call itself starts the pass; waitUntil then runs the event loop until the request has
    // reached the server.
    auto first = refreshRuleSets();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !server.requests.empty(); }));
    EXPECT_TRUE(isRuleSetRefreshRunning());
    // The second trigger gives 0 and neither joins nor queues behind the running pass.
    EXPECT_EQ(runTask(refreshRuleSets()), 0);
    const auto firstCount = runTask(std::move(first), std::chrono::seconds(10));
    EXPECT_EQ(firstCount, 0);
    // The running mark has to be cleared after a pass that failed too, or later triggers would be
    // turned away.
    EXPECT_FALSE(isRuleSetRefreshRunning());
    EXPECT_EQ(server.requests.size(), 1u);
}
