#pragma once

// The probes' and node selection's fakes: the hand-moved clock, loopback
// servers that refuse, hang, accept silently or speak TLS with the test CA,
// a scripted connectivity stream, and a log capture.

#include "app/core/manual_clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace probe_test {

using shell_testing::ManualClock;

QString certFile(const char* name);
// The test CA as the app's extra CA, for the object's life.
class TrustTestCa {
public:
    explicit TrustTestCa(bool trusted = true);
    ~TrustTestCa();
};

// A port on 127.0.0.1 where nothing listens.
quint16 refusedPort();

// Accepts connections and never writes; keeps what it receives.
class SilentServer : public QObject {
public:
    SilentServer();
    quint16 port() const { return server_.serverPort(); }
    int accepted() const { return accepted_; }
    QByteArray received() const;

private:
    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
    int accepted_ = 0;
};

// A listening socket whose accept queue is full: a new connection's
// handshake never completes.
class HangingPort {
public:
    HangingPort();
    ~HangingPort();
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
};

// TLS with the nodes' certificate (names under nodes.quorval.test and
// node.quorval.test), offering "h2" and "http/1.1".
class TlsNodeServer : public QTcpServer {
public:
    explicit TlsNodeServer(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // Application bytes any client sent after its handshake.
    qint64 applicationBytes() const { return applicationBytes_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslConfiguration tls_;
    qint64 applicationBytes_ = 0;
};

// The connectivity plug-in's stream and query, scripted.
class ScriptedConnectivity : public QObject {
    Q_OBJECT
public:
    std::optional<QStringList> current = QStringList {QStringLiteral("wifi")};
    int queries = 0;

    void report(const QStringList& kinds)
    {
        current = kinds;
        Q_EMIT changed(kinds);
    }

Q_SIGNALS:
    void changed(const QStringList& kinds);
};

// Collects the app's log lines while it lives, the connection's debug
// lines included.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
    int count(const QString& prefix) const;
};

} // namespace probe_test
