#pragma once

// The fake catalogue as the build-time endpoint, found only by the key
// check of a real start-up sequence, so that a test can start the client
// while the backend is stopped.

#include "provider_test_support.h"

namespace provider_testing {

class BackendOutageFixture : public BackendProviderFixture {
protected:
    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The start-up batch and key check get room on a busy machine.
        timing->scale[quorval::ApiWait::attemptLimit] = 0.25;
        backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted);
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = api_testing::certFile("ca.pem");
        settings.buildEndpoint = backend.apiBaseUrl();
        settings.trustedKeys = {{QString::fromLatin1(fakes::FakeBackend::kTestKeyId),
            QString::fromLatin1(fakes::FakeBackend::kTestPublicKey)}};
        quorval::BuildSettings::overrideForTesting(settings);
        // No endpoint known until a start-up sequence finds one.
        ApiService::resetInstanceForTesting();
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().setTiming(timing);
        ASSERT_TRUE(testing_support::runTask(service().initStorage(), std::chrono::seconds(10)).has_value());
    }

    static bool endpointKnown() { return !quorval::ApiClient::instance().isEndpointUnavailable(); }
};

} // namespace provider_testing
