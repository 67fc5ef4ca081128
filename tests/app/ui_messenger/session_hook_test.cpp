// The root's session hook: one dialog at a time after the next frame, the
// flag cleared by every way out, and what signing in again, signing out and
// skipping do to the session and the location.

#include "messenger_stage.h"

#include "app/connection/fake_core_host.h"
#include "app/core/settings_test_support.h"

#include "app/api/api_test_support.h"
#include "fakes/fake_catalogue.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "connection/vmx_channel.h"
#include "core/settings_provider.h"
#include "shell/root_app.h"

using namespace messenger_testing;
using namespace connection_testing;
using namespace quorval;
using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::waitUntil;

namespace {

class SessionHookTest : public shell_testing::SettingsFixture {
protected:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    FakeCoreHost core {link.platformSide(), platform.runner()};
    std::unique_ptr<VmxChannel> channel;
    std::unique_ptr<MessengerStage> stage;
    std::unique_ptr<RootApp> root;
    QStringList locations;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        channel = std::make_unique<VmxChannel>(&link.appSide());
        stage = std::make_unique<MessengerStage>();
        root = std::make_unique<RootApp>(ApiService::instance(), *channel);
        QObject::connect(&root->state(), &RootAppState::navigateRequested,
            [this](const QString& location) { locations.push_back(location); });
        ASSERT_TRUE(waitUntil([&] { return settings().isLoaded(); }));
    }
    void TearDown() override
    {
        root.reset();
        stage.reset();
        channel.reset();
        SettingsFixture::TearDown();
    }

    RootAppState& state() { return root->state(); }
    SettingsProvider& settings() { return state().settingsProvider(); }
    // What the request core reports when a request needs a signed-in user.
    void expire() { ApiService::instance().onAuthRequired(); }
    int dialogs() const { return stage && stage->host() ? stage->host()->routeCount() : 0; }
    // One dialog, on show at full size: its entrance has run.
    bool dialogShown()
    {
        return waitUntil([&] { return dialogs() == 1 && stage->waitFor(kSignIn); }) && stage->waitUntilShown(kSignIn);
    }
    // The sheet's buttons settle one after another; a click lands only on
    // one that has.
    void clickWhenShown(const QString& name)
    {
        ASSERT_TRUE(stage->waitUntilShown(name));
        stage->click(stage->find(name));
    }
    void saveConfig() { ASSERT_TRUE(run(settings().saveEncodedConfig(QStringLiteral("eyJhIjoxfQ==")))); }

    static inline const QString kSignIn = QStringLiteral("session-expired-sign-in");
};

} // namespace

TEST_F(SessionHookTest, TwoReportsInOneFrameShowOneDialogAndALaterOneANewDialog)
{
    expire();
    expire();
    EXPECT_TRUE(state().sessionDialogShown);
    EXPECT_EQ(dialogs(), 0) << "shown only after the next frame";
    ASSERT_TRUE(dialogShown());
    expire();
    spin(milliseconds(200));
    EXPECT_EQ(dialogs(), 1);

    stage->click(stage->find(QStringLiteral("session-expired-skip")));
    EXPECT_FALSE(state().sessionDialogShown);
    expire();
    ASSERT_TRUE(waitUntil([&] { return dialogs() == 1 && stage->host()->topRoute(); }));
}

TEST_F(SessionHookTest, OnAnIdleWindowTheDialogStillComes)
{
    // Nothing changes on screen any more, so no frame comes by itself.
    spin(milliseconds(500));
    expire();
    EXPECT_TRUE(dialogShown());
}

TEST_F(SessionHookTest, WithoutANavigatorNothingShowsAndTheNextReportTriesAgain)
{
    stage.reset();
    expire();
    ASSERT_TRUE(waitUntil([&] { return !state().sessionDialogShown; }));
    stage = std::make_unique<MessengerStage>();
    expire();
    EXPECT_TRUE(dialogShown());
}

TEST_F(SessionHookTest, EveryWayOutClearsTheFlag)
{
    saveConfig();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"sign in", [&] { clickWhenShown(kSignIn); }},
        {"sign out", [&] { clickWhenShown(QStringLiteral("session-expired-secondary")); }},
        {"skip", [&] { clickWhenShown(QStringLiteral("session-expired-skip")); }},
        {"Escape", [&] { stage->press(Qt::Key_Escape); }},
        {"the barrier",
            [&] {
                stage->clickAt({10, 10});
            }},
        {"the window going away", [&] { stage->clear(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        if (!stage->host())
            stage = std::make_unique<MessengerStage>();
        if (!settings().encodedConfig())
            saveConfig();
        // The last way's dialog plays out its exit first: until it has gone,
        // its buttons are the ones found by name.
        ASSERT_TRUE(waitUntil([&] { return stage->host()->findChildren<ModalRoute*>().isEmpty(); }));
        expire();
        ASSERT_TRUE(dialogShown());
        close();
        ASSERT_TRUE(waitUntil([&] { return !state().sessionDialogShown; }));
    }
}

TEST_F(SessionHookTest, SignInSignsOutLocallyAndGoesToTheSignInPage)
{
    saveConfig();
    expire();
    ASSERT_TRUE(dialogShown());
    EXPECT_TRUE(stage->find(QStringLiteral("session-expired-secondary"))->isVisible());
    stage->click(stage->find(kSignIn));
    ASSERT_TRUE(waitUntil([&] { return !locations.isEmpty(); }));
    EXPECT_EQ(locations, QStringList {QStringLiteral("/login")});
    EXPECT_FALSE(settings().encodedConfig());
    EXPECT_FALSE(state().sessionDialogShown);
}

TEST_F(SessionHookTest, SignOutSignsOutLocallyAndStaysWhereTheUserIs)
{
    saveConfig();
    expire();
    ASSERT_TRUE(dialogShown());
    stage->click(stage->find(QStringLiteral("session-expired-secondary")));
    // The dialog closes once the sign-out's writes have committed.
    ASSERT_TRUE(waitUntil([&] { return !settings().encodedConfig() && !state().sessionDialogShown; }));
    // Nothing navigates afterwards either.
    spin(milliseconds(100));
    EXPECT_TRUE(locations.isEmpty());
}

TEST_F(SessionHookTest, SkippingLeavesTheSessionAsItWas)
{
    saveConfig();
    for (const char* way : {"skip", "Escape"}) {
        SCOPED_TRACE(way);
        expire();
        ASSERT_TRUE(dialogShown());
        if (QByteArray(way) == "skip")
            stage->click(stage->find(QStringLiteral("session-expired-skip")));
        else
            stage->press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state().sessionDialogShown; }));
        spin(milliseconds(100));
        EXPECT_EQ(settings().encodedConfig(), QStringLiteral("eyJhIjoxfQ=="));
        EXPECT_TRUE(locations.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return dialogs() == 0; }));
    }
}

TEST_F(SessionHookTest, WithoutASavedConfigurationThereIsNoSignOutButton)
{
    ASSERT_FALSE(settings().encodedConfig());
    expire();
    ASSERT_TRUE(dialogShown());
    EXPECT_FALSE(stage->find(QStringLiteral("session-expired-secondary"))->isVisible());
}

namespace {

// The root over the fake catalogue, with the session stored through the
// credential store.
class SessionHookBackendTest : public SessionHookTest {
protected:
    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue;

    void SetUp() override
    {
        SessionHookTest::SetUp();
        const auto tls = fakes::TlsIdentity::fromPemFiles(
            api_testing::certFile("server.pem"), api_testing::certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        catalogue.install(backend);
        ASSERT_NE(backend.listen(0, tls), 0);
        BuildSettings build = BuildSettings::compiledIn();
        build.extraCaFile = api_testing::certFile("ca.pem");
        BuildSettings::overrideForTesting(build);
        ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        ApiClient::instance().onAuthRequired = [] {};
        auto status = testing_support::runTask(ApiService::instance().initStorage());
        ASSERT_TRUE(status && status->isOk());
        NetworkManager::instance().setBaseUrlForTesting(backend.apiBaseUrl());
    }
    void TearDown() override
    {
        backend.clearScripts();
        backend.dropConnections();
        EXPECT_TRUE(waitUntil([] { return sharedHttpClient()->inFlight() == 0; }));
        SessionHookTest::TearDown();
        ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        BuildSettings::restoreForTesting();
    }

    bool login(const char* email, const char* password)
    {
        auto signIn = state().apiProvider().login(QString::fromLatin1(email), QString::fromLatin1(password));
        return testing_support::runTask(std::move(signIn), std::chrono::seconds(20)).value_or(false);
    }
};

} // namespace

// The dialog's "Sign in" signs out locally and then opens the sign-in page;
// the user signs in as another account while the stored token is still
// being removed. That account stays signed in and where it is.
TEST_F(SessionHookBackendTest, ASignInDuringTheDialogsSignOutKeepsItsSessionAndItsPage)
{
    ASSERT_TRUE(login("noor@quorval.test", "noor-pass-1"));
    ApiProvider& api = state().apiProvider();
    base.credentials().holdRemovals();
    expire();
    ASSERT_TRUE(dialogShown());
    stage->click(stage->find(kSignIn));
    ASSERT_TRUE(waitUntil([&] { return !api.isLoggedIn(); }));

    ASSERT_TRUE(login(fakes::FakeCatalogue::kDemoEmail, fakes::FakeCatalogue::kDemoPassword));
    base.credentials().release();
    ASSERT_TRUE(waitUntil([&] { return !state().sessionDialogShown; }));
    spin(milliseconds(200));
    EXPECT_TRUE(locations.isEmpty()) << locations.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(api.isLoggedIn());
    EXPECT_EQ(api.email(), QString::fromLatin1(fakes::FakeCatalogue::kDemoEmail));
}
