#pragma once

// ApiProvider with the service's storage open over the fake catalogue: the
// account operations save and clear a real session.

#include "provider_test_support.h"

#include "api/network_manager.h"
#include "core/key_value_store.h"

namespace provider_testing {

using fakes::FakeAnswer;
using fakes::FakeCatalogue;

// A tunnel whose status reads are counted: the polls of the tunnel stop.
class CountingTunnel : public StubTunnel {
public:
    mutable int reads = 0;
    bool stopsWhenToggled = false;
    const QString& status() const override
    {
        ++reads;
        return current;
    }
    QCoro::Task<> toggleVmx(std::optional<QString> mode) override
    {
        co_await StubTunnel::toggleVmx(std::move(mode));
        if (stopsWhenToggled)
            current = QStringLiteral("STOPPED");
    }
};

class AccountFixture : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;
    CountingTunnel tunnel;
    int sessionHookCalls = 0;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // A sign-in's guard covers the refreshes after it: 3 s, so that a
        // busy machine does not time it out.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // Sign-in and registration make one attempt each: 3 s for it too.
        timing->scale[quorval::ApiWait::attemptLimit] = 0.1;
        auto status = testing_support::runTask(service().initStorage());
        ASSERT_TRUE(status && status->isOk());
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
        ApiService::setSessionHook([this] { ++sessionHookCalls; });
        settings = loadedSettings();
        api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        api->setVmxProvider(&tunnel);
    }
    void TearDown() override
    {
        drainRequests();
        api.reset();
        settings.reset();
        BackendProviderFixture::TearDown();
    }

    int requests(const char* method, const char* path) const
    {
        return backend.requestCount(method, QString::fromLatin1(path));
    }
    QList<Json> bodies(const char* method, const char* path) const
    {
        QList<Json> out;
        for (const fakes::FakeRequest& request : backend.requestsTo(method, QString::fromLatin1(path)))
            out.append(request.json().value_or(Json()));
        return out;
    }
    // The loads that follow an accepted sign-in have ended too.
    bool login(const QString& identifier, const QString& password, quorval::LoginTexts texts = {})
    {
        const bool signedIn = await(api->login(identifier, password, std::move(texts)), std::chrono::seconds(20));
        if (signedIn)
            settle();
        return signedIn;
    }
    bool loginDemo()
    {
        return login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword));
    }
    std::optional<QString> stored(const QString& key) const
    {
        const auto text = service().storage()->getString(key);
        return text.hasValue() ? std::optional<QString>(text.value()) : std::nullopt;
    }
    // The requests in flight end (or are dropped) before a test looks at
    // what they left behind.
    void settle()
    {
        EXPECT_TRUE(testing_support::waitUntil(
            [] { return quorval::sharedHttpClient()->inFlight() == 0; }, std::chrono::seconds(10)));
        testing_support::spin(std::chrono::milliseconds(50));
    }
};

} // namespace provider_testing
