/*
 * Gives each test its own backend and a fresh client. SetUp starts the backend on a free port,
 * installs the catalogue, points the reset singletons at it and signs in account 1001. Tests then
 * send operations through run() and read what reached the backend through seen(). TearDown drops
 * the connections and resets the shared instances and settings, so that the next test starts
 * clean.
 */
#include "request_contract_support.h"

#include "support/test_support.h"

namespace contract {

namespace {
QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}
} // namespace

void CatalogueFixture::SetUp()
{
    const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
    ASSERT_TRUE(tls.has_value());
    ASSERT_NE(backend.listen(0, tls), 0);
    catalogue.install(backend);

    quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
    settings.extraCaFile = certFile("ca.pem");
    quorval::BuildSettings::overrideForTesting(settings);
    // Reset after the override, so that instances created from here on find the test settings in
    // place.
    quorval::ApiClient::resetInstanceForTesting();
    quorval::NetworkManager::resetInstanceForTesting();
    client().setTiming(timing);
    client().onAuthRequired = [this] { ++authHookCalls; };
    quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    signInAs(1001);
}

void CatalogueFixture::TearDown()
{
    backend.dropConnections();
    quorval::ApiClient::resetInstanceForTesting();
    quorval::NetworkManager::resetInstanceForTesting();
    quorval::BuildSettings::restoreForTesting();
}

void CatalogueFixture::signInAs(std::int64_t accountId)
{
    token = catalogue.signIn(accountId);
    client().setToken(token);
}

std::optional<Observed> CatalogueFixture::run(const std::function<QCoro::Task<Observed>()>& send)
{
    return testing_support::runTask(send(), std::chrono::seconds(20));
}

std::vector<Seen> CatalogueFixture::seen() const
{
    std::vector<Seen> requests;
    for (const fakes::FakeRequest& request : backend.requests()) {
        // authorization stays none without the header, which tells an absent header from an empty
        // one.
        Seen one {request.method, request.rawPath, std::nullopt, request.body};
        if (request.hasHeader("Authorization"))
            one.authorization = request.header("Authorization");
        requests.push_back(std::move(one));
    }
    return requests;
}

} // namespace contract
