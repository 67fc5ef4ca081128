/*
 * Gives the probe tests loopback servers that fail or answer in known ways, a switch for the test
 * CA and a log capture. The servers let the system pick a port, unless TlsNodeServer is given one,
 * and the test reads it back. The CA switch and the capture work through process-wide state, so
 * two objects of the same kind must not overlap. Captured lines sit in file-wide variables because
 * a Qt message handler is a plain function with no object of its own.
 */
#include "probe_test_support.h"

#include "api/build_settings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSslKey>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace probe_test {

namespace {

QMutex logMutex;
// Having no list means that no capture is on, which differs from a capture that has seen no lines.
std::optional<QStringList> capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        if (capturedLines)
            capturedLines->append(message);
    }
    // Runs after the lock is released, so the earlier handler does not hold up other logging
    // threads. Debug lines are captured but not passed on.
    if (previousHandler && type != QtDebugMsg)
        previousHandler(type, context, message);
}

} // namespace

QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QString::fromLatin1(name);
}

TrustTestCa::TrustTestCa(bool trusted)
{
    quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
    settings.extraCaFile = trusted ? certFile("ca.pem") : QString();
    quorval::BuildSettings::overrideForTesting(settings);
}

TrustTestCa::~TrustTestCa()
{
    quorval::BuildSettings::restoreForTesting();
}

// Port 0 makes the system pick a free port; once closed, it refuses connections for as long as
// nothing else takes it.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

SilentServer::SilentServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++accepted_;
            sockets_.append(socket);
        }
    });
}

QByteArray SilentServer::received() const
{
    QByteArray all;
    for (const auto& socket : sockets_) {
        // The pointer turns null when its socket is deleted. peek() leaves the bytes in place, so
        // a later call returns them again.
        if (socket)
            all += socket->peek(socket->bytesAvailable());
    }
    return all;
}

HangingPort::HangingPort()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 0);
    // Reads back the port the system chose, which the filler needs to connect.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Fills the queue of one; it is never accepted.
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

HangingPort::~HangingPort()
{
    ::close(filler_);
    ::close(listener_);
}

TlsNodeServer::TlsNodeServer(const QHostAddress& address, quint16 port)
{
    QFile certificate(certFile("nodes.pem"));
    QFile key(certFile("nodes.key"));
    certificate.open(QIODevice::ReadOnly);
    key.open(QIODevice::ReadOnly);
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setLocalCertificate(QSslCertificate(certificate.readAll(), QSsl::Pem));
    tls_.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    tls_.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls_.setAllowedNextProtocols({QByteArrayLiteral("h2"), QByteArrayLiteral("http/1.1")});
    listen(address, port);
}

void TlsNodeServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(tls_);
    // readAll() gives decrypted data, so handshake bytes are not counted.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { applicationBytes_ += socket->readAll().size(); });
    // Both signals can fire for one socket; deleteLater() allows that, a plain delete would not.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

LogCapture::LogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorval.connection.*.debug=true"));
    // The lock covers both steps below, so a message from another thread waits until the list and
    // previousHandler are set.
    QMutexLocker lock(&logMutex);
    capturedLines.emplace();
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logMutex);
    capturedLines.reset();
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return capturedLines ? *capturedLines : QStringList();
}

int LogCapture::count(const QString& prefix) const
{
    const QStringList all = lines();
    return int(std::count_if(all.begin(), all.end(), [&](const QString& line) { return line.startsWith(prefix); }));
}

} // namespace probe_test
