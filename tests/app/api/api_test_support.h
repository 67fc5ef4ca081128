#pragma once

// The request core against the fake backend: HTTPS on loopback with the
// test CA, a manual clock and scaled waits.

#include "api/api_client.h"
#include "api/build_settings.h"
#include "api/network_manager.h"
#include "api/traced_http_client.h"

#include "fakes/fake_backend.h"
#include "support/test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace api_testing {

using Json = nlohmann::ordered_json;
using quorval::ApiWait;
using std::chrono::milliseconds;

inline QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}

// A manual clock; every wait is recorded and lasts a hundredth of its
// length, except opening a connection, which keeps its real 10 s, and a
// discovery request, which gets a sixth (1.7 s) so that a TLS handshake
// on a busy machine fits in.
class TestTiming : public quorval::ApiTiming {
public:
    std::int64_t now = 1'700'000'000'000;
    std::map<ApiWait, double> scale {{ApiWait::attemptLimit, 0.01}, {ApiWait::backoff, 0.01},
        {ApiWait::sharedAnswer, 0.01}, {ApiWait::bootstrapPhase, 0.01}, {ApiWait::connect, 1.0},
        {ApiWait::discoveryRequest, 1.0 / 6}, {ApiWait::cachedEndpointSlow, 0.01}, {ApiWait::sourceGrace, 0.01},
        {ApiWait::seedPoolRefresh, 0.01}};
    std::vector<std::pair<ApiWait, milliseconds>> waits;

    // How far the wall clock was set away from the monotonic one.
    std::int64_t wallShift = 0;
    std::int64_t nowMs() const override { return now + wallShift; }
    std::int64_t monotonicMs() const override { return now; }
    milliseconds realDuration(ApiWait kind, milliseconds duration) override
    {
        waits.emplace_back(kind, duration);
        return std::max(milliseconds(1), milliseconds(qint64(double(duration.count()) * scale[kind])));
    }

    std::vector<milliseconds> waitsOf(ApiWait kind) const
    {
        std::vector<milliseconds> found;
        for (const auto& [k, d] : waits)
            if (k == kind)
                found.push_back(d);
        return found;
    }
};

class ApiFixture : public ::testing::Test {
protected:
    fakes::FakeBackend backend;
    std::shared_ptr<TestTiming> timing = std::make_shared<TestTiming>();
    int authHookCalls = 0;

    void SetUp() override
    {
        const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        ASSERT_NE(backend.listen(0, tls), 0);
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        settings.roomId = QStringLiteral("cm9vbS1pZGVudGlmaWVyLW9mLXRoZS10ZXN0LWJ1aWxkIQ==");
        adjustSettings(settings);
        quorval::BuildSettings::overrideForTesting(settings);
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        client().setTiming(timing);
        client().onAuthRequired = [this] { ++authHookCalls; };
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    }

    void TearDown() override
    {
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        // The shared HTTP client goes while the application still stands:
        // left to the exit's static destructors, its network manager would
        // outlive the application it was made under.
        quorval::resetSharedHttpClient();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quorval::BuildSettings::restoreForTesting();
    }

    virtual void adjustSettings(quorval::BuildSettings&) { }

    static quorval::ApiClient& client() { return quorval::ApiClient::instance(); }

    // One request through the core, driven to its end.
    static quorval::ApiResponse<Json> call(std::string method, std::string path, quorval::RequestOptions options = {},
        milliseconds limit = std::chrono::seconds(10))
    {
        auto task = client().request<Json>(std::move(path), {}, std::move(method), std::move(options));
        auto result = testing_support::runTask(std::move(task), limit);
        EXPECT_TRUE(result.has_value()) << "the request did not finish";
        return result.value_or(quorval::ApiResponse<Json> {-999, "did not finish", std::nullopt});
    }
};

} // namespace api_testing
