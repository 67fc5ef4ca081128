// The development backend (tools/devbackend) as scripts/run starts it: the
// client reaches it through the key check as its build-time endpoint, and
// with the discovery variant's settings from an empty profile.

#include "api_test_support.h"

#include "app/core/shell_test_support.h"

#include <QProcess>
#include <QTcpServer>

using namespace api_testing;
using quorval::NetworkManager;

namespace {

// Runs the development backend as a child process on a loopback port and drives the client's
// singletons against it over TLS. SetUp starts the process, waits until it listens and drops the
// old singletons; a test then calls useSettings before it initializes the client, so that the new
// instances work with the overridden endpoint, CA and key. The key id and key below go both to the
// backend's command line and to the client's trusted keys, and the two sides must match for the
// key check to pass.
const QString kDevKeyId = QStringLiteral("quorval-dev");
const QString kDevKey = QStringLiteral("cXVvcnZhbC1kZXZlbG9wbWVudC1rZXktMDAwMDAwMDA=");

class DevBackendTest : public ::testing::Test {
protected:
    shell_testing::TempBaseFolder base;
    QProcess backend;
    quint16 port = 0;

    void SetUp() override
    {
        // Port 0 lets the system pick a free port. The probe has to close before the backend
        // starts, or the backend could not bind that port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        backend.start(QStringLiteral(DEVBACKEND_PATH),
            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--cert"), certFile("server.pem"),
                QStringLiteral("--key"), certFile("server.key"), QStringLiteral("--trusted-key"),
                kDevKeyId + QLatin1Char('=') + kDevKey});
        ASSERT_TRUE(backend.waitForStarted());
        // waitForStarted tells only that the process runs, not that it accepts connections. Output
        // is gathered across polls because each read returns just the new bytes and the word may
        // arrive in pieces.
        QByteArray output;
        ASSERT_TRUE(testing_support::waitUntil([this, &output] {
            output += backend.readAllStandardOutput();
            return output.contains("listening");
        })) << output.toStdString()
            << backend.readAllStandardError().toStdString();
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
    }
    void TearDown() override
    {
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        quorval::BuildSettings::restoreForTesting();
        backend.kill();
        backend.waitForFinished();
    }

    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port); }

    // As scripts/run builds the client; with discovery, as its --discovery variant.
    void useSettings(bool discovery)
    {
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        settings.trustedKeys = {{kDevKeyId, kDevKey}};
        settings.buildEndpoint = discovery ? QString() : origin() + QStringLiteral("/v1");
        if (discovery) {
            // A launch is bypassed while its raised count is below the threshold, so with 0 even
            // the first launch, count 1, goes through discovery.
            settings.bypassLaunchThreshold = 0;
            settings.defaultEndpoint = origin() + QStringLiteral("/v1");
            settings.apiHostPrefix = QStringLiteral("127.0.0.");
            settings.apiHostSuffix = QStringLiteral(":%1").arg(port);
            settings.cdnTraceUrl = origin() + QStringLiteral("/cdn-cgi/trace");
            settings.shortenerUrl = origin() + QStringLiteral("/quorval-seeds");
            settings.rawFileHost = QStringLiteral("127.0.0.1:%1").arg(port);
            settings.mirrorHost = settings.rawFileHost;
            settings.proxyMirrors.clear();
            settings.codeHostOrganisation = QStringLiteral("quorval");
        }
        quorval::BuildSettings::overrideForTesting(settings);
        NetworkManager::instance().setConnectivityQuery(
            []() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList {QStringLiteral("ethernet")}; });
    }

    static QStringList messages()
    {
        QStringList lines;
        // Cuts after the first "] ", which ends the time prefix; a later one, as in "[Step 1/7] ",
        // stays in the message.
        for (const QString& line : NetworkManager::instance().logLines())
            lines.append(line.mid(line.indexOf(QStringLiteral("] ")) + 2));
        return lines;
    }
};

TEST_F(DevBackendTest, TheBuildTimeEndpointPassesItsKeyCheck)
{
    useSettings(false);
    ASSERT_TRUE(testing_support::runTask(quorval::ApiClient::instance().initialize(), std::chrono::seconds(30)));
    EXPECT_EQ(NetworkManager::instance().baseUrl(), origin() + QStringLiteral("/v1"));
    EXPECT_FALSE(NetworkManager::instance().offline());
    EXPECT_TRUE(messages().contains(QStringLiteral("Using explicitly configured Quorval API endpoint")));
}

TEST_F(DevBackendTest, TheDiscoveryVariantFindsTheBackendFromAnEmptyProfile)
{
    useSettings(true);
    ASSERT_TRUE(testing_support::runTask(quorval::ApiClient::instance().initialize(), std::chrono::seconds(30)));
    EXPECT_EQ(NetworkManager::instance().baseUrl(), origin() + QStringLiteral("/v1"));
    const QStringList lines = messages();
    // The default endpoint is the same backend, so the base URL cannot tell discovery from a
    // bypass. These lines show that the steps really ran.
    for (const QString& line : {QStringLiteral("[Step 1/7] SUCCESS - Network type: Ethernet"),
             QStringLiteral("[Step 3/7] SUCCESS - Location: ZZ (LCL)"),
             QStringLiteral("[Step 5/7] SUCCESS via [GitHub Raw (Short link)]"),
             QStringLiteral("[Step 7/7] MQ== -> verified"),
             QStringLiteral("========== Discovery Complete (Primary) ==========")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join('\n').toStdString();
    // The store holds the seed, not the URL: MQ== is base64 of the label 1.
    EXPECT_EQ(base.store().getString(NetworkManager::kEndpointKey).value(), QStringLiteral("MQ=="));
}

} // namespace
