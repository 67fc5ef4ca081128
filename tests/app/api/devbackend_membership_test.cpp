// The development backend with --guest-membership, as scripts/run
// --guest-membership starts it: a fresh client's guest holds a membership
// with usage near its cap and gets and stores the backend's configuration;
// after a restart with the backend stopped, the stored configuration and
// the cached membership are still there.

#include "provider_test_support.h"

#include <QProcess>
#include <QTcpServer>

using namespace provider_testing;

namespace {

// Checks what a client keeps on disk by running it twice over the same storage, first with a live
// backend process and then without one. SetUp prepares the provider fixture, starts the backend,
// points the build settings at it and calls freshProcess, which replaces the in-memory singletons
// but leaves stored data alone. The test calls freshProcess again between its two halves, so
// whatever the second half sees must have come from storage.
const QString kDevKeyId = QStringLiteral("quorval-dev");
const QString kDevKey = QStringLiteral("cXVvcnZhbC1kZXZlbG9wbWVudC1rZXktMDAwMDAwMDA=");

class DevBackendMembershipTest : public ProviderFixture {
protected:
    QProcess backend;
    quint16 port = 0;

    void SetUp() override
    {
        ProviderFixture::SetUp();
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        backend.start(QStringLiteral(DEVBACKEND_PATH),
            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--cert"),
                api_testing::certFile("server.pem"), QStringLiteral("--key"), api_testing::certFile("server.key"),
                QStringLiteral("--trusted-key"), kDevKeyId + QLatin1Char('=') + kDevKey,
                QStringLiteral("--guest-membership")});
        ASSERT_TRUE(backend.waitForStarted());
        QByteArray output;
        ASSERT_TRUE(testing_support::waitUntil([this, &output] {
            output += backend.readAllStandardOutput();
            return output.contains("listening");
        })) << output.toStdString();
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = api_testing::certFile("ca.pem");
        settings.trustedKeys = {{kDevKeyId, kDevKey}};
        settings.buildEndpoint = QStringLiteral("https://127.0.0.1:%1/v1").arg(port);
        quorval::BuildSettings::overrideForTesting(settings);
        // Comes after the settings override, so that the new singletons are created with this
        // backend's endpoint and key already in place.
        freshProcess();
    }
    void TearDown() override
    {
        backend.kill();
        backend.waitForFinished();
        quorval::BuildSettings::restoreForTesting();
        ProviderFixture::TearDown();
    }

    // The service layer as a new run of the client finds it.
    void freshProcess()
    {
        // The resets also drop the timing and the connectivity query, so both are installed again
        // on the new instances. Plain ApiTiming is used here because a real process answers, not a
        // fake on a scaled clock.
        ApiService::resetInstanceForTesting();
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().setTiming(std::make_shared<quorval::ApiTiming>());
        quorval::NetworkManager::instance().setConnectivityQuery(
            []() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList {QStringLiteral("ethernet")}; });
    }
};

} // namespace

TEST_F(DevBackendMembershipTest, AFreshGuestIsAMemberAndTheConfigurationOutlivesTheBackend)
{
    QString config;
    {
        // The enclosing block ends the provider and its settings before the restart, so no object
        // of the first half can carry state into the second.
        EXPECT_TRUE(run(service().initStorage()).isOk());
        auto settings = loadedSettings();
        ApiProvider api(service());
        api.attachSettings(*settings);
        awaitVoid(api.runStartupSequence(), std::chrono::seconds(30));
        ASSERT_TRUE(await(api.bootstrapGuestSilently(), std::chrono::seconds(30)));
        EXPECT_TRUE(api.isGuest());
        ASSERT_TRUE(api.membership());
        EXPECT_TRUE(api.isMembership());
        EXPECT_FALSE(api.isMembershipExpired());
        // 92 of 100 GB are used, which is 92 percent: enough for the usage warning, while the 8 GB
        // left keep the guest within quota.
        EXPECT_EQ(api.capBytes(), 100'000'000'000LL);
        EXPECT_EQ(api.monthBytes(), 92'000'000'000LL);
        EXPECT_TRUE(api.showUsageWarning());
        EXPECT_FALSE(api.isOverQuota());
        const auto answer = await(api.getConfig(), std::chrono::seconds(30));
        ASSERT_TRUE(answer && !answer->isEmpty());
        config = *answer;
        // The answer handed to the caller and the one written to settings must be the same text,
        // since the second half compares against it.
        EXPECT_EQ(settings->encodedConfig(), config);
        EXPECT_TRUE(settings->hasCachedMembership());
    }

    // Waiting for the exit makes sure that the port is closed before the new client starts.
    backend.kill();
    backend.waitForFinished();
    freshProcess();
    EXPECT_TRUE(run(service().initStorage()).isOk());
    auto settings = loadedSettings();
    ApiProvider api(service());
    api.attachSettings(*settings);
    EXPECT_EQ(settings->encodedConfig(), config);
    // No startup sequence runs in this half, so the membership can come only from the settings
    // attached above.
    ASSERT_TRUE(api.membership());
    EXPECT_EQ(api.capBytes(), 100'000'000'000LL);
    EXPECT_FALSE(api.isMembershipExpired());
    // The stored configuration is fresh: no request is needed for it.
    EXPECT_EQ(await(api.getConfig()), config);
}
