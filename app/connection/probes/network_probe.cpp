/*
 * Measures how long a server takes to accept a TCP connection and, when a server name is given,
 * whether a verified TLS handshake succeeds on that same connection. Each stage is a Deferred
 * settled by the socket's signals and raced against a time limit and the token's cancel. The
 * latency is fixed after the TCP stage, so a failed handshake still reports it. The capped variant
 * unpacks a node, runs the same probe and throws away a result whose elapsed time is over the cap.
 */
#include "connection/probes/network_probe.h"

#include "api/traced_http_client.h"
#include "connection/config/outbound_graph.h"
#include "connection/probes/probe_socket.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstdlib>

namespace quorval {

namespace {

QList<QByteArray> protocolsOf(const QStringList& alpn)
{
    QList<QByteArray> protocols;
    protocols.reserve(alpn.size());
    for (const QString& name : alpn)
        protocols.append(name.toUtf8());
    return protocols;
}

ProbeResult withLatency(int latencyMs, std::optional<bool> tlsOk, const char* error)
{
    return {latencyMs, tlsOk, error ? std::optional<QString>(QString::fromLatin1(error)) : std::nullopt};
}

} // namespace

// Arguments are taken by value because the coroutine outlives the caller's expressions once it
// suspends.
QCoro::Task<ProbeResult> NetworkProbe::probeServer(QString host, int port, ProbeScheduler::Token token,
    QStringList alpn, std::optional<QString> sni, std::shared_ptr<Clock> clock)
{
    // A port beyond 65535 would wrap to another one.
    if (host.isEmpty() || port < 1 || port > 65535)
        co_return ProbeResult::failed(ProbeResult::kTcpError);
    if (!clock)
        clock = Clock::system();
    if (!token)
        token = std::make_shared<ProbeCancelToken>();

    // Taken before connectToHost, so the latency includes the host name lookup.
    const std::int64_t startedAt = clock->now().count();
    auto sockets = std::make_shared<ProbeSocket>();
    // Shared ownership keeps the sockets object alive for this callback, which may run at any
    // later suspension; resolving abort is what wakes a pending race.
    token->onCancel([sockets] {
        sockets->cleanUp();
        sockets->abort.resolve(true);
    });
    if (token->isCancelled())
        co_return ProbeResult::failed(ProbeResult::kAborted);

    // A QSslSocket acts as a plain TCP socket until encryption starts, so one connection serves
    // both stages.
    const bool withTls = sni && !sni->isEmpty();
    QTcpSocket* socket = withTls ? new QSslSocket : new QTcpSocket;
    sockets->socket = socket;
    Deferred<bool> connected;
    QObject::connect(socket, &QAbstractSocket::connected, socket, [connected]() { connected.resolve(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
        [connected](QAbstractSocket::SocketError) { connected.reject(); });
    try {
        socket->connectToHost(host, static_cast<quint16>(port));
    } catch (...) {
        sockets->cleanUp();
        co_return ProbeResult::failed(token->isCancelled() ? ProbeResult::kAborted : ProbeResult::kTcpError);
    }

    const auto closeLate = [sockets](const bool&) { sockets->cleanUp(); };
    const std::optional<RaceRecord<bool>> connecting
        = co_await race<bool>(connected, kConnectTimeout, sockets->abort, closeLate, *clock);
    // Cancel is tested first, because closing the socket may also look like a connection error.
    if (token->isCancelled() || !connecting || connecting->reason) {
        sockets->cleanUp();
        if (token->isCancelled() || (connecting && connecting->reason == QLatin1String("aborted")))
            co_return ProbeResult::failed(ProbeResult::kAborted);
        if (connecting && connecting->reason == QLatin1String("timeout"))
            co_return ProbeResult::failed(ProbeResult::kTcpTimeout);
        co_return ProbeResult::failed(ProbeResult::kTcpError);
    }
    // Clamped at zero: a start of 1000 and an end of 1042 give 42, an end of 990 gives 0.
    const int latencyMs = static_cast<int>(std::max<std::int64_t>(0, clock->now().count() - startedAt));

    // An empty tlsOk means TLS was not tried, unlike false, which means it failed.
    if (!withTls) {
        sockets->cleanUp();
        co_return withLatency(latencyMs, std::nullopt, nullptr);
    }

    auto* secure = static_cast<QSslSocket*>(sockets->socket.data());
    if (!secure) {
        // Cleaned up in between: only a cancel does that.
        co_return ProbeResult::failed(ProbeResult::kAborted);
    }
    QSslConfiguration tls = appTlsConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setAllowedNextProtocols(protocolsOf(alpn));
    secure->setSslConfiguration(tls);
    // The verified name is also the one sent as the server name.
    secure->setPeerVerifyName(*sni);
    Deferred<bool> encrypted;
    // Removes the TCP stage's handlers; it must precede the connects below, or it would remove
    // those too.
    QObject::disconnect(secure, nullptr, nullptr, nullptr);
    QObject::connect(secure, &QSslSocket::encrypted, secure, [encrypted]() { encrypted.resolve(true); });
    QObject::connect(secure, &QAbstractSocket::errorOccurred, secure,
        [encrypted](QAbstractSocket::SocketError) { encrypted.reject(); });
    // Nothing ignores the errors, so a certificate problem fails the handshake.
    QObject::connect(
        secure, &QSslSocket::sslErrors, secure, [encrypted](const QList<QSslError>&) { encrypted.reject(); });
    QObject::connect(secure, &QAbstractSocket::disconnected, secure, [encrypted]() { encrypted.reject(); });
    secure->startClientEncryption();

    const std::optional<RaceRecord<bool>> handshake
        = co_await race<bool>(encrypted, kHandshakeTimeout, sockets->abort, closeLate, *clock);
    sockets->cleanUp();
    if (token->isCancelled() || (handshake && handshake->reason == QLatin1String("aborted")))
        co_return ProbeResult::failed(ProbeResult::kAborted);
    // A record without a reason means the encrypted signal won; a missing record falls through to
    // the TLS error.
    if (handshake && !handshake->reason)
        co_return withLatency(latencyMs, true, nullptr);
    if (handshake && handshake->reason == QLatin1String("timeout"))
        co_return withLatency(latencyMs, false, ProbeResult::kTlsTimeout);
    co_return withLatency(latencyMs, false, ProbeResult::kTlsError);
}

// The cap does not interrupt a running probe; it is checked once the result is in.
QCoro::Task<ProbeResult> NetworkProbe::probeServerCapped(
    ServerOutbound node, ProbeScheduler::Token token, std::shared_ptr<Clock> clock)
{
    if (!clock)
        clock = Clock::system();
    const std::int64_t wallBefore = wallMsSinceEpoch(*clock);
    const std::int64_t watchBefore = clock->now().count();
    QStringList alpn;
    for (const std::string& name : node.alpn)
        alpn.append(QString::fromStdString(name));
    const std::optional<QString> sni
        = node.sni ? std::optional<QString>(QString::fromStdString(*node.sni)) : std::nullopt;
    // Checked before narrowing: 70000 becomes -1, which probeServer refuses without opening a
    // socket.
    const int port = node.serverPort > 65535 || node.serverPort < 0 ? -1 : static_cast<int>(node.serverPort);
    auto probe = probeServer(QString::fromStdString(node.server), port, std::move(token), alpn, sni, clock);
    const ProbeResult result = co_await std::move(probe);
    const std::int64_t cap = std::chrono::milliseconds(kProbeCap).count();
    const std::int64_t watched = clock->now().count() - watchBefore;
    // The absolute difference makes a wall clock set back by 10 s count like one set forward.
    const std::int64_t walled = std::llabs(wallMsSinceEpoch(*clock) - wallBefore);
    if (watched <= cap && walled <= cap)
        co_return result;
    // Even a successful measurement is dropped here, reported just as a cancelled one.
    co_return ProbeResult::failed(ProbeResult::kAborted);
}

} // namespace quorval
