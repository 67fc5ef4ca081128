#pragma once

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

#include <memory>
#include <optional>

namespace fakes {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // Reads a PEM certificate and an unencrypted PEM key; empty on failure.
    static std::optional<TlsIdentity> fromPemFiles(const QString& certificatePath, const QString& keyPath);
};

// The backend's stand-in: HTTPS on 127.0.0.1 only. Every answer is the
// backend's JSON envelope {"code", "message", "data"}.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // Port 0 picks a free one. Returns the port, or 0 when listening failed.
    quint16 listen(quint16 port, const std::optional<TlsIdentity>& tls);
    quint16 port() const { return port_; }

private:
    void installRoutes();

    std::unique_ptr<QHttpServer> server_;
    quint16 port_ = 0;
};

} // namespace fakes
