#pragma once

// ApiProvider over a private settings store and, where a test needs one,
// the fake catalogue on loopback with a manual clock and scaled waits.

#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/traced_http_client.h"
#include "api/tunnel_control.h"

#include "api_test_support.h"
#include "app/core/settings_test_support.h"
#include "fakes/fake_catalogue.h"

#include <gtest/gtest.h>

namespace provider_testing {

using Json = nlohmann::ordered_json;
using quorval::ApiProvider;
using quorval::ApiService;

// The tunnel as ApiProvider sees it, with a status a test sets.
class StubTunnel : public QObject, public quorval::TunnelControl {
public:
    QString current = QStringLiteral("STOPPED");
    int toggles = 0;
    const QString& status() const override { return current; }
    QCoro::Task<> toggleVmx(std::optional<QString>) override
    {
        ++toggles;
        co_return;
    }
};

// Counts the provider's notifications.
struct ProviderNotes {
    int count = 0;
    QMetaObject::Connection connection;
    explicit ProviderNotes(ApiProvider& api)
    {
        connection = QObject::connect(&api, &ApiProvider::changed, [this] { ++count; });
    }
    ~ProviderNotes() { QObject::disconnect(connection); }
};

class ProviderFixture : public shell_testing::SettingsFixture {
protected:
    std::shared_ptr<api_testing::TestTiming> timing = std::make_shared<api_testing::TestTiming>();

    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The guard's 30 s last 300 ms; the stored-configuration wait's 4 s
        // last 40 ms.
        timing->scale[quorval::ApiWait::guardLimit] = 0.01;
        timing->scale[quorval::ApiWait::storedConfigWait] = 0.01;
        quorval::ApiClient::instance().setTiming(timing);
    }

    static ApiService& service() { return ApiService::instance(); }

    // A signed-in user as the session would hold it.
    static void signInAs(Json user, QString token = QStringLiteral("token-of-the-test"))
    {
        service().setSessionForTesting(std::move(token), std::move(user));
        Q_EMIT service().userChanged(service().currentUser());
    }

    template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        auto result = testing_support::runTask(std::move(task), limit);
        EXPECT_TRUE(result.has_value()) << "the operation did not finish";
        return std::move(result).value_or(T {});
    }
    void awaitVoid(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        EXPECT_TRUE(testing_support::runTask(std::move(task), limit)) << "the operation did not finish";
    }
};

// With the fake catalogue over HTTPS on loopback as the backend.
class BackendProviderFixture : public ProviderFixture {
protected:
    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue;
    std::optional<fakes::TlsIdentity> tls;

    void SetUp() override
    {
        ProviderFixture::SetUp();
        tls = fakes::TlsIdentity::fromPemFiles(
            api_testing::certFile("server.pem"), api_testing::certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        catalogue.install(backend);
        ASSERT_NE(backend.listen(0, tls), 0);
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = api_testing::certFile("ca.pem");
        quorval::BuildSettings::overrideForTesting(settings);
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().setTiming(timing);
        quorval::ApiClient::instance().onAuthRequired = [] {};
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    }

    void TearDown() override
    {
        drainRequests();
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::BuildSettings::restoreForTesting();
        ProviderFixture::TearDown();
    }

    // Lets actions that outlived their guard end before the services go:
    // hanging answers are dropped and every request in flight finishes.
    void drainRequests()
    {
        backend.clearScripts();
        for (int round = 0; round < 3; ++round) {
            backend.dropConnections();
            EXPECT_TRUE(testing_support::waitUntil([] { return quorval::sharedHttpClient()->inFlight() == 0; }));
            testing_support::spin(std::chrono::milliseconds(30));
        }
    }

    // The backend gone (connections refused), back on the same address,
    // and back without the sessions it had handed out.
    void stopBackend() { backend.stop(); }
    void startBackend()
    {
        const quint16 port = backend.port();
        ASSERT_EQ(backend.listen(port, tls), port);
    }
    void restartWithoutSessions()
    {
        stopBackend();
        catalogue.forgetSessions();
        startBackend();
    }

    // Signs the catalogue's account in: the session holds its token and a
    // user map, and the request core the token.
    void signInAccount(const std::string& email)
    {
        fakes::CatalogueAccount* account = catalogue.accountByEmail(email);
        ASSERT_NE(account, nullptr);
        const std::string token = catalogue.signIn(account->id);
        signInAs(Json {{"id", account->id}, {"uuid", account->uuid}, {"email", email}, {"status", account->status}},
            QString::fromStdString(token));
        quorval::ApiClient::instance().setToken(token);
    }
};

} // namespace provider_testing
