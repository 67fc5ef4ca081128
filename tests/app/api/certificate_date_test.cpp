// A backend whose certificate is outside its dates by this computer's
// clock: the request core and discovery say the computer's date and time
// are wrong, and the next handshake that passes works without a restart.

#include "api/failure_texts.h"
#include "api/traced_http_client.h"
#include "api_test_support.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

using api_testing::certFile;
using quorval::DiscoveryFailureReason;

class CertificateDateTest : public api_testing::ApiFixture {
protected:
    void serve(const char* certificate, const char* key)
    {
        backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted);
        const quint16 port = backend.port();
        backend.stop();
        const auto tls = fakes::TlsIdentity::fromPemFiles(certFile(certificate), certFile(key));
        ASSERT_TRUE(tls.has_value());
        ASSERT_EQ(backend.listen(port, tls), port);
        backend.script("GET", QStringLiteral("/v1/member"), fakes::FakeAnswer::success(Json {{"status", "active"}}));
    }
};

TEST_F(CertificateDateTest, AnExpiredCertificateSaysTheClockIsWrongUntilAHandshakePasses)
{
    const auto en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    serve("expired.pem", "expired.key");
    const auto refused = call("GET", "/member");
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.message, std::string("Network error: ") + quorval::TracedHttpClient::kCertificateDateMessage);
    ASSERT_TRUE(client().lastFailure().has_value());
    EXPECT_EQ(client().lastFailure()->reason, DiscoveryFailureReason::clockWrong);
    EXPECT_EQ(quorval::readableFailureText(QString::fromStdString(refused.message), *en, client().lastFailure()),
        en->computerDateTimeWrong());
    EXPECT_EQ(quorval::discoveryFailureMessages(*en).forReason(DiscoveryFailureReason::clockWrong),
        en->computerDateTimeWrong());

    // The clock set right (here: a certificate within its dates again).
    serve("server.pem", "server.key");
    EXPECT_EQ(call("GET", "/member").code, 0);
}

TEST_F(CertificateDateTest, DiscoveryThatMeetsACertificateOutsideItsDatesBlamesTheClock)
{
    serve("expired.pem", "expired.key");
    quorval::BuildSettings settings = quorval::BuildSettings::current();
    settings.buildEndpoint = backend.apiBaseUrl();
    settings.trustedKeys = {
        {QString::fromLatin1(fakes::FakeBackend::kTestKeyId), QString::fromLatin1(fakes::FakeBackend::kTestPublicKey)}};
    quorval::BuildSettings::overrideForTesting(settings);
    quorval::NetworkManager& manager = quorval::NetworkManager::instance();
    manager.setBaseUrlForTesting(std::nullopt);
    ASSERT_TRUE(testing_support::runTask(manager.discoverEndpoint(), std::chrono::seconds(20)));
    EXPECT_FALSE(manager.baseUrl().has_value());
    ASSERT_TRUE(manager.lastFailure().has_value());
    EXPECT_EQ(manager.lastFailure()->reason, DiscoveryFailureReason::clockWrong);

    // The next run, once the handshake passes, finds the endpoint again.
    serve("server.pem", "server.key");
    ASSERT_TRUE(testing_support::runTask(manager.discoverEndpoint(), std::chrono::seconds(20)));
    EXPECT_EQ(manager.baseUrl(), backend.apiBaseUrl());
    EXPECT_FALSE(manager.lastFailure().has_value());
}

} // namespace
