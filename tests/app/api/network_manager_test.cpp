// The endpoint state: seeds, the build-time endpoint rule, the discovery
// log, and restoring the stored endpoint.

#include "api/build_settings.h"
#include "api/network_manager.h"

#include "app/core/log_capture.h"
#include "app/core/shell_test_support.h"
#include "support/test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using quorval::BuildSettings;
using quorval::NetworkManager;
using quorval::NetworkStatus;

namespace {

// Checks how NetworkManager turns a seed or a build-time address into a base URL, what it logs on
// the way, and what it takes from the settings store at start. Each test runs on a fresh
// singleton, a temporary store and overridden build settings with fixed host parts, so expected
// URLs can be written out in full. The singleton and the settings are process-wide, so they are
// put back after each test. Tables that need a new manager per row reset it themselves, while the
// store keeps its contents from row to row.
class NetworkManagerTest : public ::testing::Test {
protected:
    shell_testing::TempBaseFolder base;

    void SetUp() override
    {
        NetworkManager::resetInstanceForTesting();
        BuildSettings settings = BuildSettings::compiledIn();
        settings.apiHostPrefix = QStringLiteral("api-");
        settings.apiHostSuffix = QStringLiteral(".example.test");
        settings.buildEndpoint.clear();
        BuildSettings::overrideForTesting(settings);
    }
    void TearDown() override
    {
        NetworkManager::resetInstanceForTesting();
        BuildSettings::restoreForTesting();
    }

    static void setBuildEndpoint(const QString& text)
    {
        // Starts from the settings in force, not the compiled-in ones, so the host prefix and
        // suffix chosen in SetUp survive the change.
        BuildSettings settings = BuildSettings::current();
        settings.buildEndpoint = text;
        BuildSettings::overrideForTesting(settings);
    }

    static QString seedOf(const QByteArray& label) { return QString::fromLatin1(label.toBase64()); }
};

TEST_F(NetworkManagerTest, SeedsAreBase64OfAHostLabel)
{
    struct Case {
        QString seed;
        bool valid;
    };
    // The decoded text must be a single host label: letters, digits and hyphens pass, and 63
    // characters is the longest that does, which is the DNS limit for one label. A dot is refused
    // because it would add a level to the host name, and a trailing newline is refused instead of
    // trimmed.
    const std::vector<Case> cases = {
        {seedOf("edge-01"), true},
        {seedOf("A"), true},
        {seedOf(QByteArray(63, 'a')), true},
        {seedOf(QByteArray(64, 'a')), false},
        {QString(), false},
        {seedOf("has space"), false},
        {seedOf("dot.ted"), false},
        {seedOf("under_score"), false},
        {seedOf("caf\xc3\xa9"), false},
        {seedOf("\xff\xfe"), false}, // not UTF-8
        {QStringLiteral("ZWRnZS0x!"), false}, // not base64
        {QStringLiteral("ZWRnZS0"), false}, // cut short
        {seedOf("edge\n"), false},
    };
    for (const Case& c : cases) {
        // The two functions must agree on every row: a seed that counts as valid yields a URL, and
        // one that does not yields none.
        EXPECT_EQ(NetworkManager::isValidSeed(c.seed), c.valid) << c.seed.toStdString();
        EXPECT_EQ(NetworkManager::seedToBaseUrl(c.seed).has_value(), c.valid) << c.seed.toStdString();
    }
    // The URL is the scheme, prefix "api-", label "edge-01", suffix ".example.test" and the path
    // "/v1", put together in that order.
    EXPECT_EQ(NetworkManager::seedToBaseUrl(seedOf("edge-01")), QStringLiteral("https://api-edge-01.example.test/v1"));
}

TEST_F(NetworkManagerTest, TheCompiledInSettingsHoldTheirRules)
{
    // Read from compiledIn() and not current(), because SetUp has already replaced the settings in
    // force with test values.
    const BuildSettings compiled = BuildSettings::compiledIn();
    EXPECT_EQ(compiled.fallbackSeeds.size(), 3);
    // A fallback seed that did not decode would give no base URL, so each one is held to the same
    // check as a fetched seed.
    for (const QString& seed : compiled.fallbackSeeds)
        EXPECT_TRUE(NetworkManager::isValidSeed(seed)) << seed.toStdString();
    EXPECT_EQ(compiled.bypassLaunchThreshold, 20);
    EXPECT_TRUE(compiled.defaultEndpoint.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(compiled.defaultEndpoint.endsWith(QLatin1String("/v1")));
    EXPECT_TRUE(compiled.productWebAddress.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(compiled.roomId.isEmpty() || compiled.roomId.size() == 44);
}

TEST_F(NetworkManagerTest, TheBuildTimeEndpointRule)
{
    struct Case {
        QString text;
        std::optional<QString> url;
        QString logged;
    };
    const QString malformed = QStringLiteral("Rejected malformed Quorval API endpoint");
    const QString insecure
        = QStringLiteral("Rejected insecure Quorval API endpoint; HTTPS is required outside local debug development");
    const std::vector<Case> cases = {
        {QString(), std::nullopt, QString()},
        {QStringLiteral("   "), std::nullopt, QString()},
        {QStringLiteral("https://api.example.test/"), QStringLiteral("https://api.example.test/v1"), QString()},
        {QStringLiteral(" https://api.example.test/v1/ "), QStringLiteral("https://api.example.test/v1"), QString()},
        {QStringLiteral("https://127.0.0.1:8443"), QStringLiteral("https://127.0.0.1:8443/v1"), QString()},
        {QStringLiteral("https://api.example.test/base"), QStringLiteral("https://api.example.test/base/v1"),
            QString()},
        {QStringLiteral("http://api.example.test"), std::nullopt, insecure},
        {QStringLiteral("http://localhost:8080"), std::nullopt, insecure},
        {QStringLiteral("https://api.example.test/?a=1"), std::nullopt, malformed},
        {QStringLiteral("https://api.example.test/#top"), std::nullopt, malformed},
        {QStringLiteral("https://user:pw@api.example.test"), std::nullopt, malformed},
        {QStringLiteral("api.example.test/v1"), std::nullopt, malformed},
        {QStringLiteral("https:///v1"), std::nullopt, malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A new manager per row starts with an empty log, so the size check below counts the lines
        // of this row alone.
        NetworkManager::resetInstanceForTesting();
        setBuildEndpoint(c.text);
        NetworkManager& manager = NetworkManager::instance();
        EXPECT_EQ(manager.configuredEndpoint(), c.url);
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(manager.logLines().isEmpty());
        } else {
            ASSERT_EQ(manager.logLines().size(), 1);
            // The time prefix comes from the real clock here, so only the part after its closing
            // bracket is compared.
            EXPECT_TRUE(manager.logLines().front().endsWith(QStringLiteral("] ") + c.logged));
        }
    }
}

TEST_F(NetworkManagerTest, TheLogKeepsItsNewest500LinesWithALocalTimePrefix)
{
    shell_testing::LogCapture developerLog(QStringLiteral("NetworkManager"));
    NetworkManager& manager = NetworkManager::instance();
    manager.log(QStringLiteral("first"));
    // The first line is logged before the clock is replaced, so this checks the real prefix: date,
    // time and a fraction of one or more digits, with no zone after it.
    const QRegularExpression form(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+\] first$)"));
    EXPECT_TRUE(form.match(manager.logLines().front()).hasMatch()) << manager.logLines().front().toStdString();
    // The developer log gets the bare message; the time prefix belongs to the manager's own lines.
    EXPECT_TRUE(developerLog.lines().contains(QStringLiteral("first")));

    manager.setLogClockForTesting([] { return QStringLiteral("T"); });
    for (int i = 2; i <= 501; ++i)
        manager.log(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(manager.logLines().size(), 500);
    EXPECT_EQ(manager.logLines().front(), QStringLiteral("[T] line 2"));
    EXPECT_EQ(manager.logLines().back(), QStringLiteral("[T] line 501"));
}

TEST_F(NetworkManagerTest, RecordedFailuresAreLoggedWithTheirReason)
{
    NetworkManager& manager = NetworkManager::instance();
    // A fixed clock text allows the whole line to be compared, prefix included.
    manager.setLogClockForTesting([] { return QStringLiteral("T"); });
    manager.recordFailure(quorval::DiscoveryFailureReason::noNetwork, QStringLiteral("Host not found"));
    EXPECT_EQ(manager.logLines().back(),
        QStringLiteral("[T] API call failure recorded: DiscoveryFailureReason.noNetwork - Host not found"));
    EXPECT_EQ(manager.lastFailure()->toString(),
        QStringLiteral("DiscoveryFailure(reason: DiscoveryFailureReason.noNetwork, detail: Host not found)"));
    manager.clearLastFailure();
    EXPECT_FALSE(manager.lastFailure());
}

TEST_F(NetworkManagerTest, RestoringTakesTheBuildTimeEndpointOrTheStoredSeed)
{
    struct Case {
        const char* name;
        QString buildEndpoint;
        std::optional<QString> storedSeed;
        std::optional<QString> baseUrl;
        bool offline;
        std::vector<NetworkStatus> published;
    };
    // A build-time endpoint decides alone, even when it is rejected: the second row goes offline
    // although a usable seed is stored. A stored seed that does not decode is treated like nothing
    // stored, with no base URL, no offline state and no status published, which leaves the manager
    // ready for discovery.
    const std::vector<Case> cases = {
        {"build-time endpoint wins", QStringLiteral("https://fixed.example.test"), seedOf("edge-01"),
            QStringLiteral("https://fixed.example.test/v1"), false, {NetworkStatus::connected}},
        {"rejected build-time endpoint: offline", QStringLiteral("http://fixed.example.test"), seedOf("edge-01"),
            std::nullopt, true, {NetworkStatus::offline}},
        {"stored seed", QString(), seedOf("edge-01"), QStringLiteral("https://api-edge-01.example.test/v1"), false,
            {NetworkStatus::connected}},
        {"stored seed that does not decode", QString(), QStringLiteral("!!!!"), std::nullopt, false, {}},
        {"nothing stored", QString(), std::nullopt, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkManager::resetInstanceForTesting();
        // The store outlives the reset of the manager, so the seed of the row before has to be
        // removed or it would be restored here.
        base.store().remove(NetworkManager::kEndpointKey);
        if (c.storedSeed)
            base.store().setString(NetworkManager::kEndpointKey, *c.storedSeed);
        setBuildEndpoint(c.buildEndpoint);
        NetworkManager& manager = NetworkManager::instance();
        std::vector<NetworkStatus> published;
        // Connected before initialize(), because the status is published while that runs and a
        // later connection would miss it.
        QObject::connect(&manager, &NetworkManager::statusChanged,
            [&published](NetworkStatus status) { published.push_back(status); });
        EXPECT_TRUE(testing_support::runTask(manager.initialize()));
        EXPECT_EQ(manager.baseUrl(), c.baseUrl);
        EXPECT_EQ(manager.offline(), c.offline);
        EXPECT_EQ(published, c.published);
    }
}

TEST_F(NetworkManagerTest, SavingStoresTheSeedNeverTheUrl)
{
    NetworkManager& manager = NetworkManager::instance();
    EXPECT_TRUE(testing_support::runTask(manager.initialize()));
    const QString seed = seedOf("edge-07");
    EXPECT_TRUE(testing_support::runTask(manager.saveEndpoint(seed, *NetworkManager::seedToBaseUrl(seed))));
    // The stored value is the seed, which is the form that restoring expects; the URL is built
    // from it again with the host parts then in force.
    EXPECT_EQ(base.store().getString(NetworkManager::kEndpointKey).value(), seed);
    EXPECT_EQ(manager.baseUrl(), QStringLiteral("https://api-edge-07.example.test/v1"));
    // The key text is pinned because an endpoint saved under one key is not found under another
    // after an update.
    EXPECT_EQ(NetworkManager::kEndpointKey, QStringLiteral("brenmoor.quorval.v1.api_endpoint_encoded"));
}

} // namespace
