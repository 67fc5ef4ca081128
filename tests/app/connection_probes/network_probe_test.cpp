// The race and the node probe: each outcome against loopback servers that
// refuse, hang, accept silently or speak TLS with the test CA, on a clock
// moved by hand.

#include "probe_test_support.h"

#include "connection/config/outbound_graph.h"
#include "connection/node_selection_controller.h"
#include "connection/probes/network_probe.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace quorval;
using namespace probe_test;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// Shared between a test and the coroutine that fills it. The result is written before done is set,
// so whoever waits for done reads a complete result.
struct Probe {
    bool done = false;
    ProbeResult result;
};

// Takes the pointer by value: the coroutine frame then owns a share, and the Probe outlives a test
// that returns before the task has finished.
QCoro::Task<> collect(QCoro::Task<ProbeResult> task, std::shared_ptr<Probe> into)
{
    into->result = co_await std::move(task);
    into->done = true;
}

std::shared_ptr<Probe> start(QCoro::Task<ProbeResult> task)
{
    auto probe = std::make_shared<Probe>();
    // A QCoro task runs at once up to its first suspension, and dropping the task object does not
    // stop it. Once start() returns, the probe is already under way, and its timers can be looked
    // for on the clock.
    [[maybe_unused]] auto collecting = collect(std::move(task), probe);
    return probe;
}

ProbeResult result(std::optional<int> latency, std::optional<bool> tlsOk, const char* error)
{
    return {latency, tlsOk, error ? std::optional<QString>(QString::fromLatin1(error)) : std::nullopt};
}

// Zero is what shape() writes over a latency that is present, so this stands for "some latency was
// measured".
const auto anyLatency = std::optional<int>(0);

} // namespace

TEST(NetworkProbeRace, TheFirstEventDecidesAndALateValueIsDisposed)
{
    enum class First { value, failure, abort, timeout };
    struct Case {
        const char* name;
        First first;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {"value", First::value, std::nullopt},
        {"failure", First::failure, QStringLiteral("error")},
        {"abort", First::abort, QStringLiteral("aborted")},
        {"timeout", First::timeout, QStringLiteral("timeout")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        Deferred<int> operation;
        Deferred<bool> abort;
        std::vector<int> disposed;
        // Nothing turns the event loop between here and the isSettled() check, so the race has to
        // settle inside the call that resolves, rejects or advances.
        auto record = NetworkProbe::race<int>(
            operation, 3000ms, abort, [&](const int& late) { disposed.push_back(late); }, clock);
        switch (c.first) {
        case First::value:
            operation.resolve(5);
            break;
        case First::failure:
            operation.reject();
            break;
        case First::abort:
            abort.resolve(true);
            break;
        case First::timeout:
            clock.advance(3000ms);
            break;
        }
        ASSERT_TRUE(record.isSettled());
        EXPECT_EQ(record.value()->reason, c.reason);
        EXPECT_EQ(record.value()->value, c.first == First::value ? std::optional<int>(5) : std::nullopt);
        // Later events change nothing; a late value is handed on to close.
        abort.resolve(true);
        // Only the abort and timeout cases still have an open operation here, so only there does 9
        // arrive late and go to the disposer. In the other two cases the operation has settled
        // already and the second resolve yields nothing.
        operation.resolve(9);
        clock.advance(5000ms);
        EXPECT_EQ(record.value()->reason, c.reason);
        EXPECT_EQ(disposed,
            c.first == First::value || c.first == First::failure ? std::vector<int> {} : std::vector<int> {9});
        EXPECT_EQ(clock.pending(), 0);
    }
}

class NodeProbeTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Read when probe() is called: replacing it affects later probes only, and a cancelled token
    // stays cancelled for every probe started with it.
    ProbeScheduler::Token token = std::make_shared<ProbeCancelToken>();

    std::shared_ptr<Probe> probe(
        const QString& host, int port, const std::optional<QString>& sni = std::nullopt, QStringList alpn = {})
    {
        return start(NetworkProbe::probeServer(host, port, token, std::move(alpn), sni, clock));
    }
    static ProbeResult settled(const std::shared_ptr<Probe>& probe)
    {
        // EXPECT, because gtest's ASSERT needs a void function. After a timeout the default result
        // is returned and the caller's comparison runs on it.
        EXPECT_TRUE(waitUntil([&] { return probe->done; }, 10s));
        return probe->result;
    }
    // Latencies on a hand-moved clock are whatever it shows; only their
    // presence is the probe's.
    static ProbeResult shape(ProbeResult result)
    {
        // An absent latency stays absent, so a comparison still tells "connected" from "never
        // connected".
        if (result.latencyMs)
            result.latencyMs = 0;
        return result;
    }
};

TEST_F(NodeProbeTest, EachOutcomeAgainstLoopbackServers)
{
    TrustTestCa trust;
    TlsNodeServer tls;
    SilentServer silent;
    const QString loopback = QStringLiteral("127.0.0.1");
    const int refused = refusedPort();

    struct Case {
        const char* name;
        QString host;
        int port;
        std::optional<QString> sni;
        QStringList alpn;
        ProbeResult expected;
    };
    // A TLS verdict appears only after a TCP connect with a non-empty server name. An ALPN list
    // alone starts no handshake, and a refused port leaves the verdict empty even with a name. The
    // port beyond 65535 is chosen to wrap: with the server on 50000 it is 115536, which cut to 16
    // bits is 50000 again, so a probe that narrowed it would connect and report a latency.
    const Case cases[] = {
        {"port 0", loopback, 0, std::nullopt, {}, result(std::nullopt, std::nullopt, "tcp_error")},
        {"port beyond 65535", loopback, 65536 + tls.serverPort(), std::nullopt, {},
            result(std::nullopt, std::nullopt, "tcp_error")},
        {"empty host", QString(), int(tls.serverPort()), std::nullopt, {},
            result(std::nullopt, std::nullopt, "tcp_error")},
        {"refused", loopback, refused, QStringLiteral("jp1.nodes.quorval.test"), {},
            result(std::nullopt, std::nullopt, "tcp_error")},
        {"TCP only, ALPN listed", loopback, int(silent.port()), std::nullopt, {QStringLiteral("h2")},
            result(anyLatency, std::nullopt, nullptr)},
        {"empty SNI is TCP only", loopback, int(silent.port()), QString(), {},
            result(anyLatency, std::nullopt, nullptr)},
        {"TLS under a wildcard name", loopback, int(tls.serverPort()), QStringLiteral("jp1.nodes.quorval.test"),
            {QStringLiteral("h2"), QStringLiteral("http/1.1")}, result(anyLatency, true, nullptr)},
        {"TLS under a second name, no ALPN", loopback, int(tls.serverPort()), QStringLiteral("node.quorval.test"), {},
            result(anyLatency, true, nullptr)},
        {"TLS name the certificate lacks", loopback, int(tls.serverPort()), QStringLiteral("elsewhere.quorval.test"),
            {QStringLiteral("h2")}, result(anyLatency, false, "tls_error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        token = std::make_shared<ProbeCancelToken>();
        EXPECT_EQ(shape(settled(probe(c.host, c.port, c.sni, c.alpn))), c.expected);
    }
    // No byte of data followed any handshake.
    testing_support::spin(20ms);
    EXPECT_EQ(tls.applicationBytes(), 0);
    EXPECT_TRUE(silent.received().isEmpty());
}

TEST_F(NodeProbeTest, AnUntrustedCertificateFailsTheHandshake)
{
    // Server and name are the ones that pass in the table above, so the missing trust alone makes
    // the handshake fail. The latency stays, since TCP did connect.
    TrustTestCa untrusted(false);
    TlsNodeServer tls;
    EXPECT_EQ(shape(settled(probe(QStringLiteral("127.0.0.1"), tls.serverPort(), QStringLiteral("node.quorval.test")))),
        result(anyLatency, false, "tls_error"));
}

TEST_F(NodeProbeTest, AHangingConnectTimesOutAfterThreeSeconds)
{
    HangingPort hanging;
    auto pending = probe(QStringLiteral("127.0.0.1"), hanging.port(), QStringLiteral("node.quorval.test"));
    // Checked without waiting: the connect limit is armed before the probe first suspends. The two
    // advances then probe its edge, 2999 ms still pending and 3000 ms timed out.
    ASSERT_TRUE(clock->hasCallIn(3000ms));
    clock->advance(2999ms);
    testing_support::spin(20ms);
    EXPECT_FALSE(pending->done);
    clock->advance(1ms);
    EXPECT_EQ(settled(pending), result(std::nullopt, std::nullopt, "tcp_timeout"));
    EXPECT_EQ(clock->pending(), 0);
}

TEST_F(NodeProbeTest, ASilentServerTimesTheHandshakeOutAfterFourSecondsAndSawOnlyTheClientHello)
{
    TrustTestCa trust;
    SilentServer silent;
    auto pending = probe(QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("jp1.nodes.quorval.test"),
        {QStringLiteral("h2"), QStringLiteral("http/1.1")});
    // The four-second call shows that the connect is over and the handshake has its own limit.
    // Advancing before it exists would not time the handshake out.
    ASSERT_TRUE(waitUntil([&] { return clock->hasCallIn(4000ms); }));
    // The hello must have arrived before the clock moves, as the timeout ends the probe.
    ASSERT_TRUE(waitUntil([&] { return silent.received().contains("jp1.nodes.quorval.test"); }));
    // The server name and the offered protocols, in the clear hello.
    EXPECT_TRUE(silent.received().contains(QByteArray("\x02h2\x08http/1.1", 12)));
    clock->advance(4000ms);
    EXPECT_EQ(shape(settled(pending)), result(anyLatency, false, "tls_timeout"));
}

TEST_F(NodeProbeTest, NoProtocolsAreOfferedForAnEmptyAlpnList)
{
    TrustTestCa trust;
    SilentServer silent;
    auto pending = probe(QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("node.quorval.test"));
    // The server name proves that the hello is here; on an empty buffer the two absence checks
    // below would pass for nothing.
    ASSERT_TRUE(waitUntil([&] { return silent.received().contains("node.quorval.test"); }));
    EXPECT_FALSE(silent.received().contains("http/1.1"));
    EXPECT_FALSE(silent.received().contains(QByteArray("\x02h2", 3)));
    // Nobody moves the clock in this test, so the cancel is what ends the handshake.
    token->cancel();
    EXPECT_EQ(settled(pending), ProbeResult::failed(ProbeResult::kAborted));
}

TEST_F(NodeProbeTest, ACancelAbortsAtEveryStep)
{
    HangingPort hanging;
    auto connecting = probe(QStringLiteral("127.0.0.1"), hanging.port());
    token->cancel();
    EXPECT_EQ(settled(connecting), ProbeResult::failed(ProbeResult::kAborted));

    // Already cancelled: no connection is tried.
    SilentServer silent;
    // Uses the token cancelled above. The turns of the loop further down give a connection the
    // chance to show up before accepted() is read.
    auto late = probe(QStringLiteral("127.0.0.1"), silent.port());
    EXPECT_EQ(settled(late), ProbeResult::failed(ProbeResult::kAborted));
    testing_support::spin(20ms);
    EXPECT_EQ(silent.accepted(), 0);
    EXPECT_EQ(clock->pending(), 0);
}

TEST_F(NodeProbeTest, TheCapAnswersAbortedWhenEitherClockPassedTwelveSeconds)
{
    SilentServer silent;
    // No server name is set, so the answer has a latency and no TLS verdict.
    ServerOutbound node {"tcp-1", "127.0.0.1", silent.port(), std::nullopt, {}, 0};
    EXPECT_EQ(shape(settled(start(NetworkProbe::probeServerCapped(node, token, clock)))),
        result(anyLatency, std::nullopt, nullptr));

    // The machine slept through the probe: the wall clock jumped.
    HangingPort hanging;
    node.serverPort = hanging.port();
    auto slept = start(NetworkProbe::probeServerCapped(node, token, clock));
    // Only the wall clock jumps, and only after the start has been noted. The steady clock then
    // moves 3 s, enough for the connect limit alone; the answer would be tcp_timeout, but 13 s of
    // wall time is past the cap and turns it into aborted.
    clock->wallStart += 13s;
    clock->advance(3000ms);
    EXPECT_EQ(settled(slept), ProbeResult::failed(ProbeResult::kAborted));
}
