/*
 * Gives tests real TLS servers on loopback to connect to, one for each node name. listen() creates
 * a Listener per name and records the port it got, and the Qt event loop then calls
 * incomingConnection() for each client, which starts a server-side handshake. stop() closes a
 * listener but leaves both maps alone, so ports() still lists the old port.
 */
#include "fakes/fake_nodes.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

namespace fakes {

class FakeNodes::Listener : public QTcpServer {
public:
    explicit Listener(const TlsIdentity& tls)
    {
        tls_ = QSslConfiguration::defaultConfiguration();
        tls_.setLocalCertificate(tls.certificate);
        tls_.setPrivateKey(tls.key);
        tls_.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls_.setAllowedNextProtocols({QByteArrayLiteral("h2"), QByteArrayLiteral("http/1.1")});
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The listener is the parent, so sockets still open when it is destroyed go with it.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(tls_);
        // Both signals may arrive for one socket; a repeated deleteLater() still deletes it once.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
        // Whatever comes after the handshake is not read: a node probe sends nothing.
        socket->startServerEncryption();
    }

private:
    QSslConfiguration tls_;
};

FakeNodes::FakeNodes() = default;
FakeNodes::~FakeNodes() = default;

bool FakeNodes::listen(const std::vector<std::string>& names, const TlsIdentity& tls)
{
    for (const std::string& name : names) {
        auto listener = std::make_unique<Listener>(tls);
        // Port 0 lets the system pick a free port, known only after this call. On failure the
        // names before this one stay listening.
        if (!listener->listen(QHostAddress::LocalHost, 0))
            return false;
        ports_[name] = listener->serverPort();
        listeners_[name] = std::move(listener);
    }
    return true;
}

void FakeNodes::stop(const std::string& name)
{
    if (const auto found = listeners_.find(name); found != listeners_.end())
        found->second->close();
}

std::vector<std::string> activeNodeNames(const std::vector<Json>& servers)
{
    std::vector<std::string> names;
    for (const Json& server : servers) {
        if (server.value("status", std::string()) == "active")
            names.push_back(server["addr"].get<std::string>());
    }
    return names;
}

} // namespace fakes
