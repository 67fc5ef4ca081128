// The fake backend speaks HTTPS on loopback with the test CA, and only a
// client that trusts that CA gets through.

#include "fakes/fake_backend.h"
#include "support/test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::waitUntil;

namespace {

QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

Answer get(QNetworkAccessManager& network, const QUrl& url, bool trustTestCa)
{
    QNetworkRequest request(url);
    if (trustTestCa) {
        auto tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(certFile("ca.pem")));
        request.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

} // namespace

TEST(FakeBackend, AnswersEnvelopesOverHttpsToClientsThatTrustTheTestCa)
{
    const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
    ASSERT_TRUE(tls.has_value());
    fakes::FakeBackend backend;
    const quint16 port = backend.listen(0, tls);
    ASSERT_NE(port, 0);

    QNetworkAccessManager network;
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/v1/unknown").arg(port));
    const Answer trusted = get(network, url, true);
    EXPECT_EQ(trusted.status, 404);
    const auto body = nlohmann::ordered_json::parse(trusted.body.toStdString());
    EXPECT_EQ(body["code"], 404);
    EXPECT_EQ(body["message"], "Not found: /v1/unknown");
    EXPECT_TRUE(body["data"].is_null());

    // Certificate checks stay on: without the test CA the handshake fails.
    // A new manager, as the first one would reuse its trusted connection.
    QNetworkAccessManager fresh;
    const Answer untrusted = get(fresh, url, false);
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
}

TEST(FakeBackend, UnreadableIdentityIsRefused)
{
    EXPECT_FALSE(fakes::TlsIdentity::fromPemFiles(certFile("missing.pem"), certFile("server.key")).has_value());
    EXPECT_FALSE(fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.pem")).has_value());
}
