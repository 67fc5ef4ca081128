// A client started while the backend was down finds it once it is back,
// through whichever action the user takes first: the dashboard's refresh
// or Connect, the shop, a sign-in, a registration or a network change. Each
// looks for the endpoint again and, where nobody is signed in, makes the
// guest account the start could not make.

#include "app/core/manual_clock.h"
#include "backend_outage_fixture.h"
#include "connection/dashboard/dashboard_screen.h"
#include "dashboard_over_provider.h"
#include "fake_dashboard_services.h"

using namespace provider_testing;
using dashboard_testing::dashboardOverProvider;
using dashboard_testing::FakeDashboard;
using fakes::FakeCatalogue;
using quorval::DashboardScreen;

namespace {

class DashboardRecoveryTest : public BackendOutageFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;
    FakeDashboard fakes;
    std::unique_ptr<DashboardScreen> screen;
    QQuickItem view;

    void SetUp() override
    {
        BackendOutageFixture::SetUp();
        DashboardScreen::resetNoticeForTesting();
    }
    void TearDown() override
    {
        screen.reset();
        api.reset();
        settings.reset();
        DashboardScreen::resetNoticeForTesting();
        BackendOutageFixture::TearDown();
    }

    // A new run of the client on an empty profile, its start-up sequence
    // run while the backend is down.
    void startOffline()
    {
        // The last case's session goes with its profile.
        if (api && api->isLoggedIn())
            await(api->logout(true));
        screen.reset();
        api.reset();
        settings.reset();
        stopBackend();
        ApiService::resetInstanceForTesting();
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().setTiming(timing);
        quorval::ApiClient::instance().onAuthRequired = [] {};
        ASSERT_TRUE(testing_support::runTask(service().initStorage(), std::chrono::seconds(10)).has_value());
        settings = loadedSettings();
        api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        awaitVoid(api->runStartupSequence(), std::chrono::seconds(20));
        ASSERT_FALSE(endpointKnown());
        ASSERT_FALSE(api->isLoggedIn());
        fakes = FakeDashboard {};
        screen = dashboardOverProvider(
            fakes, [this] { return api.get(); }, view);
    }
};

} // namespace

TEST_F(DashboardRecoveryTest, EachActionReachesTheBackendThatCameBackAfterAnOfflineStart)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool guest; // nobody signs in: the guest account is made
    };
    const std::string newcomer = "newcomer@quorval.test";
    const Case cases[] = {
        {"dashboard refresh",
            [this] {
                awaitVoid(screen->refresh(), std::chrono::seconds(20));
                EXPECT_FALSE(api->servers().empty());
            },
            true},
        {"connect",
            [this] {
                awaitVoid(screen->connectFlow().onConnectPressed(), std::chrono::seconds(20));
                // A guest without a membership is sent to the shop, not to a sign-in.
                EXPECT_EQ(fakes.environment->texts(), QStringList {"Please activate a membership to continue"});
                EXPECT_EQ(fakes.environment->locations, QStringList {"/shop"});
            },
            true},
        {"opening the shop",
            [this] {
                awaitVoid(api->loadShop(), std::chrono::seconds(20));
                EXPECT_FALSE(api->products().empty());
            },
            true},
        {"sign-in",
            [this] {
                EXPECT_TRUE(await(api->login(QString::fromLatin1(FakeCatalogue::kDemoEmail),
                                      QString::fromLatin1(FakeCatalogue::kDemoPassword)),
                    std::chrono::seconds(20)))
                    << api->lastErrorText().value_or(QString()).toStdString();
                EXPECT_EQ(api->email(), QString::fromLatin1(FakeCatalogue::kDemoEmail));
            },
            false},
        {"registration",
            [this, newcomer] {
                EXPECT_TRUE(
                    await(api->sendRegistrationCode(QString::fromStdString(newcomer), QStringLiteral("new-pass-1")),
                        std::chrono::seconds(20)))
                    << api->lastErrorText().value_or(QString()).toStdString();
                // Only the registration: no guest account on the way.
                EXPECT_EQ(backend.requestCount("POST", QStringLiteral("/v1/auth/register")), 1);
            },
            false},
        {"network change",
            [this] {
                api->onNetworkChanged({QStringLiteral("wifi")});
                EXPECT_TRUE(testing_support::waitUntil(
                    [this] { return endpointKnown() && api->isLoggedIn(); }, std::chrono::seconds(20)));
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOffline();
        startBackend();
        backend.clearRequests();
        c.act();
        EXPECT_TRUE(endpointKnown());
        EXPECT_EQ(api->isGuest(), c.guest);
        if (c.guest) {
            EXPECT_TRUE(api->isLoggedIn());
        }
        drainRequests();
    }
}

TEST_F(DashboardRecoveryTest, WhileTheBackendStaysDownAnActionSaysSoAndTriesOnce)
{
    startOffline();
    const int runsBefore = quorval::NetworkManager::instance().runCount();
    EXPECT_FALSE(await(
        api->login(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword)),
        std::chrono::seconds(20)));
    EXPECT_EQ(quorval::NetworkManager::instance().runCount(), runsBefore + 1);
    EXPECT_FALSE(endpointKnown());
    // Two actions at once share one search.
    auto first = api->reachBackend();
    auto second = api->reachBackend();
    EXPECT_FALSE(await(std::move(first), std::chrono::seconds(20)));
    EXPECT_FALSE(await(std::move(second), std::chrono::seconds(20)));
    EXPECT_EQ(quorval::NetworkManager::instance().runCount(), runsBefore + 2);
}

// Without any action the client looks for the backend again while its window
// is shown: after a wait that doubles while the backend stays down, at once
// on a network change, never while the window is hidden; once found, the
// guest account and the server list follow, and the waiting ends.
TEST_F(DashboardRecoveryTest, AnOfflineStartFindsTheBackendByItselfWithGrowingWaits)
{
    startOffline();
    auto clock = std::make_shared<shell_testing::ManualClock>();
    bool windowShown = false;
    api->keepReachingBackend(clock, [&] { return windowShown; });
    auto& network = quorval::NetworkManager::instance();
    // A search has run and ended when the next turn is set.
    const auto runsAfter = [&](int runs) {
        return testing_support::waitUntil(
            [&] { return network.runCount() >= runs && api->backendRetryPending(); }, std::chrono::seconds(20));
    };
    int runs = network.runCount();

    // Hidden: the turn passes without a search.
    clock->advance(ApiProvider::kBackendRetryFirst);
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(network.runCount(), runs);
    EXPECT_TRUE(api->backendRetryPending());

    // Shown, the backend still down: a search, then a wait twice as long.
    windowShown = true;
    clock->advance(ApiProvider::kBackendRetryFirst * 2);
    ASSERT_TRUE(runsAfter(runs + 1));
    runs = network.runCount();
    EXPECT_FALSE(endpointKnown());
    clock->advance(ApiProvider::kBackendRetryFirst * 4 - std::chrono::milliseconds(1));
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(network.runCount(), runs);

    // A network change searches at once.
    api->onNetworkChanged({QStringLiteral("wifi")});
    ASSERT_TRUE(runsAfter(runs + 1));
    runs = network.runCount();
    EXPECT_FALSE(endpointKnown());

    // The backend comes up: the next turn finds it without a press.
    startBackend();
    clock->advance(ApiProvider::kBackendRetryFirst);
    EXPECT_TRUE(testing_support::waitUntil(
        [this] { return endpointKnown() && api->isLoggedIn() && !api->servers().empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(api->isGuest());
    EXPECT_TRUE(testing_support::waitUntil([this] { return !api->backendRetryPending(); }));
    drainRequests();
}
