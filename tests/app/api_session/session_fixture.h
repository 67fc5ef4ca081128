#pragma once

// ApiService against the fake backend with the whole catalogue: a fresh
// key-value store, HTTPS on loopback with the test CA, the fake's key
// trusted, the build-time endpoint on the fake, and the request core's
// manual clock with scaled waits.

#include "app/api/api_test_support.h"
#include "app/core/credential_fake.h"

#include "api/api_service.h"
#include "core/app_folders.h"
#include "core/device_identity.h"
#include "core/key_value_store.h"
#include "fakes/fake_catalogue.h"

#include <QTemporaryDir>

#include <QTimer>

namespace api_testing {

using fakes::FakeAnswer;
using fakes::FakeBackend;
using fakes::FakeCatalogue;
using quorval::ApiService;

// A private base folder: the key-value store opens there.
class TempBase {
public:
    TempBase()
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(dir_.filePath(QStringLiteral("com.brenmoor.quorval")));
    }
    ~TempBase()
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(std::nullopt);
    }
    quorval::KeyValueStore& store()
    {
        auto shared = quorval::KeyValueStore::shared();
        EXPECT_TRUE(shared.store) << shared.error.toStdString();
        return *shared.store;
    }
    // The credential store that keeps the session token, in memory.
    credential_testing::MemoryCredentialStore& credentials() const { return *credentials_.store; }

private:
    QTemporaryDir dir_;
    credential_testing::CredentialStoreScope credentials_;
};

// The service layer's process-wide objects, put back as at start.
inline void resetApiSingletons()
{
    ApiService::resetInstanceForTesting();
    quorval::ApiClient::resetInstanceForTesting();
    quorval::NetworkManager::resetInstanceForTesting();
    // No host files: the identity is the "Unknown Device" fallback everywhere.
    quorval::setDeviceIdentitySourcesForTesting(quorval::DeviceIdentitySources {{}, {}});
}

class SessionFixture : public ::testing::Test {
public:
    TempBase base;
    FakeBackend backend;
    FakeCatalogue catalogue;
    std::shared_ptr<TestTiming> timing = std::make_shared<TestTiming>();

    void SetUp() override
    {
        // Attempts get a quarter of their length: 2 s for the start-up
        // limit, enough for a handshake on a busy machine.
        timing->scale[ApiWait::attemptLimit] = 0.25;
        const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        catalogue.install(backend);
        backend.serveKey(FakeBackend::KeyAnswer::trusted);
        ASSERT_NE(backend.listen(0, tls), 0);
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        settings.buildEndpoint = backend.apiBaseUrl();
        settings.trustedKeys
            = {{QString::fromLatin1(FakeBackend::kTestKeyId), QString::fromLatin1(FakeBackend::kTestPublicKey)}};
        quorval::BuildSettings::overrideForTesting(settings);
        resetApiSingletons();
        quorval::ApiClient::instance().setTiming(timing);
    }

    void TearDown() override
    {
        // Requests started without a waiter (the single start-up requests)
        // end before the client they run on goes.
        for (int quiet = 0; quiet < 3;) {
            const bool idle = testing_support::waitUntil(
                [] { return quorval::sharedHttpClient()->inFlight() == 0; }, milliseconds(5000));
            testing_support::waitUntil([] { return false; }, milliseconds(50));
            quiet = idle && quorval::sharedHttpClient()->inFlight() == 0 ? quiet + 1 : 0;
            if (!idle)
                break;
        }
        resetApiSingletons();
        quorval::BuildSettings::restoreForTesting();
    }

    static ApiService& service() { return ApiService::instance(); }
    static quorval::ApiClient& client() { return quorval::ApiClient::instance(); }

    // The storage initialisation as main runs it, then the endpoint known.
    void initStorage()
    {
        const auto status = testing_support::runTask(service().initStorage());
        ASSERT_TRUE(status && status->isOk());
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    }

    template <typename T> T run(QCoro::Task<T> task, milliseconds limit = std::chrono::seconds(15))
    {
        auto result = testing_support::runTask(std::move(task), limit);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        return result.value_or(T {});
    }
    void run(QCoro::Task<> task, milliseconds limit = std::chrono::seconds(15))
    {
        EXPECT_TRUE(testing_support::runTask(std::move(task), limit)) << "the task did not finish";
    }
    template <typename T> static T wait(QFuture<T> future, milliseconds limit = std::chrono::seconds(20))
    {
        EXPECT_TRUE(testing_support::waitUntil([&] { return future.isFinished(); }, limit));
        return future.isFinished() ? future.result() : T {};
    }
    static void wait(QFuture<void> future, milliseconds limit = std::chrono::seconds(20))
    {
        EXPECT_TRUE(testing_support::waitUntil([&] { return future.isFinished(); }, limit));
    }

    // One request through the core, driven to its end.
    static quorval::ApiResponse<Json> call(std::string method, std::string path, quorval::RequestOptions options = {})
    {
        auto task = client().request<Json>(std::move(path), {}, std::move(method), std::move(options));
        auto result = testing_support::runTask(std::move(task), std::chrono::seconds(15));
        EXPECT_TRUE(result.has_value()) << "the request did not finish";
        return result.value_or(quorval::ApiResponse<Json> {-999, "did not finish", std::nullopt});
    }

    // Stored values, written before initStorage (a token there is one an
    // earlier version kept in the file).
    void store(const QString& key, const QString& value) { base.store().setString(key, value); }
    // The token as the credential store keeps it, else what the file holds.
    std::optional<QString> stored(const QString& key)
    {
        if (key == ApiService::kTokenKey && base.credentials().entries.contains(key))
            return base.credentials().entries.value(key);
        return base.store().getString(key).toOptional();
    }

    // A signed-in demo account: its token, and its user map stored as the
    // last run left it.
    std::string storeDemoSession(const std::string& serial = "test-device-serial")
    {
        fakes::CatalogueAccount* demo = catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
        EXPECT_NE(demo, nullptr);
        const std::string token = catalogue.signIn(demo->id, serial);
        store(ApiService::kTokenKey, QString::fromStdString(token));
        store(ApiService::kCurrentUserKey,
            QString::fromStdString(Json {{"id", std::to_string(demo->id)}, {"status", "active"}}.dump()));
        return token;
    }

    // Requests other than the key check, as "METHOD /path" without "/v1".
    QStringList requestLines() const
    {
        QStringList lines;
        for (const fakes::FakeRequest& request : backend.requests())
            lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(3));
        return lines;
    }
};

} // namespace api_testing
