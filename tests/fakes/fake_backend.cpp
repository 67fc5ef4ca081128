#include "fakes/fake_backend.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>

#include <nlohmann/json.hpp>

namespace fakes {

namespace {

QHttpServerResponse envelope(int code, const std::string& message, const nlohmann::ordered_json& data,
                             QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok)
{
    nlohmann::ordered_json body = {{"code", code}, {"message", message}, {"data", data}};
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<TlsIdentity> TlsIdentity::fromPemFiles(const QString& certificatePath, const QString& keyPath)
{
    TlsIdentity identity{QSslCertificate(readAll(certificatePath), QSsl::Pem),
                         QSslKey(readAll(keyPath), QSsl::Rsa, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

FakeBackend::FakeBackend(QObject* parent) : QObject(parent), server_(std::make_unique<QHttpServer>())
{
    installRoutes();
}

FakeBackend::~FakeBackend() = default;

void FakeBackend::installRoutes()
{
    server_->afterRequest([](QHttpServerResponse&& response) {
        response.setHeader("Cache-Control", "no-store");
        return std::move(response);
    });
    // Later endpoints are added as routes above this catch-all.
    server_->route(".*", [](const QHttpServerRequest& request) {
        return envelope(404, "Not found: " + request.url().path().toStdString(), nullptr,
                        QHttpServerResponse::StatusCode::NotFound);
    });
}

quint16 FakeBackend::listen(quint16 port, const std::optional<TlsIdentity>& tls)
{
    if (tls)
        server_->sslSetup(tls->certificate, tls->key);
    port_ = server_->listen(QHostAddress::LocalHost, port);
    return port_;
}

} // namespace fakes
