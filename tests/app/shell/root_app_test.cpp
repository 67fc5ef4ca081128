// The root view: the provider tree's order and wiring, the one lookup views
// use, and the views following the settings store in place.

#include "core/view_loader.h"
#include "shell/root_app.h"

#include "app/connection/fake_core_host.h"
#include "app/core/log_capture.h"
#include "app/core/settings_test_support.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "connection/network_monitor.h"
#include "connection/node_selection_controller.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "core/app_constants.h"
#include "shell/app_configuration.h"
#include "shell/app_main.h"
#include "shell/navigation/router.h"
#include "shell/providers.h"
#include "support/full_disk.h"
#include "support/quick_support.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <gtest/gtest.h>

using namespace shell_testing;
using namespace connection_testing;
using quorval::Providers;
using quorval::RootApp;
using quorval::ThemeMode;
using testing_support::saveForLooking;

namespace {

// Builds the root with its provider tree over a fake core host and checks it from both ends:
// through the process-wide lookup that views use, and through QML drawn in a real window. The
// settings store exists from the start, while the other providers are made when first looked up
// and are then wired to each other and to the shared services. A change in the settings store
// travels through the configuration to the views, which keep their items. Since settings load
// asynchronously, the tests that change them wait for the load first. The root has to go before
// the channel it was given.
class RootAppTest : public SettingsFixture {
protected:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    FakeCoreHost host {link.platformSide(), platform.runner()};
    std::unique_ptr<quorval::VmxChannel> channel;
    std::unique_ptr<RootApp> root;

    void SetUp() override
    {
        // The base fixture prepares first and is torn down last, so the root and its channel live
        // entirely within it.
        SettingsFixture::SetUp();
        quorval::registerQmlTypes();
        channel = std::make_unique<quorval::VmxChannel>(&link.appSide());
    }
    void TearDown() override
    {
        // The root was given the channel by reference, so it is destroyed while the channel still
        // exists.
        root.reset();
        channel.reset();
        SettingsFixture::TearDown();
    }

    RootApp& makeRoot()
    {
        // The new root is built before the assignment drops an old one, so a second call within a
        // test would have two roots alive for a moment.
        root = std::make_unique<RootApp>(quorval::ApiService::instance(), *channel);
        return *root;
    }
};

// A window that draws one QML file with the module's types.
class Stage {
public:
    explicit Stage(const QUrl& url, QSize size = {720, 520})
    {
        // The module's types are found under the resource root; without this path the QML file's
        // imports would not resolve.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoadedView view = quorval::loadView(engine_, url);
        // A fatal assertion cannot be used in a constructor. A failed load leaves item() null
        // instead, and the tests assert on that.
        EXPECT_TRUE(view) << view.error.toStdString();
        item_ = std::move(view.object);
        if (!item_)
            return;
        window_.resize(size);
        // This sets the visual parent only; ownership stays with item_.
        item_->setParentItem(window_.contentItem());
        // An item placed in a plain window does not follow the window's size by itself.
        item_->setSize(size);
        window_.show();
    }
    // The item goes while the window showing it and the engine that made it are still alive.
    ~Stage() { item_.reset(); }

    QQuickItem* item() const { return item_.get(); }
    // Grabbing lays out and paints what is pending first.
    QImage grab() { return window_.grabWindow(); }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> item_;
};

} // namespace

TEST_F(RootAppTest, TheSettingsStoreIsMadeFirstAndTheOthersAtTheirFirstLookup)
{
    EXPECT_EQ(Providers::instance().settings(), nullptr);
    RootApp& app = makeRoot();
    // The "existing" accessors only look and make nothing, so they can show what is not there yet.
    // A lookup through Providers would create it.
    EXPECT_TRUE(app.state().existingSettingsProvider());
    EXPECT_FALSE(app.state().existingVmxProvider());
    EXPECT_FALSE(app.state().existingApiProvider());
    EXPECT_EQ(Providers::instance().settings(), app.state().existingSettingsProvider());
    EXPECT_EQ(Providers::instance().configuration(), &app.state().configuration());

    quorval::VmxProvider* vmx = Providers::instance().vmx();
    ASSERT_TRUE(vmx);
    EXPECT_EQ(&vmx->channel(), channel.get());
    // Making the VMX provider does not bring the API provider along; the reverse does happen, as
    // the next test shows.
    EXPECT_FALSE(app.state().existingApiProvider());
    // A second lookup returns the same object.
    EXPECT_EQ(Providers::instance().vmx(), vmx);
}

TEST_F(RootAppTest, TheApiProviderIsWiredToTheOtherTwo)
{
    // Deliberately not "STOPPED", the channel's fallback, so that the answer below can only have
    // come from this host.
    host.answer("getVmxStatus", {ok("STARTED")});
    RootApp& app = makeRoot();
    // The one lookup of this test. The VMX provider it depends on is made along with it, which the
    // existing accessor below confirms.
    quorval::ApiProvider* api = Providers::instance().api();
    ASSERT_TRUE(api);
    quorval::SettingsProvider* settings = app.state().existingSettingsProvider();
    quorval::VmxProvider* vmx = app.state().existingVmxProvider();
    ASSERT_TRUE(vmx);
    EXPECT_EQ(&api->service(), &quorval::ApiService::instance());
    EXPECT_EQ(api->settings(), settings);
    EXPECT_EQ(api->vmxProvider(), vmx);

    // A process-wide controller, which received its three providers when the API provider was
    // made.
    auto& selection = quorval::NodeSelectionController::instance();
    EXPECT_EQ(selection.apiProvider(), api);
    EXPECT_EQ(selection.settingsProvider(), settings);
    EXPECT_EQ(selection.vmxProvider(), vmx);
    // The status query asks the root's channel.
    EXPECT_EQ(run(selection.statusQuery()()), "STARTED");
    EXPECT_EQ(quorval::NetworkMonitor::instance().vmxProvider(), vmx);

    // The settings store's device identity reaches the provider.
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings->isLoaded(); }));
    EXPECT_EQ(api->deviceInfo(), settings->deviceInfo());
}

TEST_F(RootAppTest, ASessionSaveTellsTheSettingsStoreWhoseCachesItHolds)
{
    RootApp& app = makeRoot();
    // Called for its effect alone: the API provider gets made, and the pointer is not needed.
    Providers::instance().api();
    quorval::SettingsProvider& settings = app.state().settingsProvider();
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings.isLoaded(); }));
    // The caches are first marked as belonging to "alice", then given something to lose.
    run(settings.adoptAccountCaches("alice"));
    run(settings.cacheDownlineData(Json {{"d", 1}}));

    Q_EMIT quorval::ApiService::instance().sessionSaved("alice");
    // That nothing happens cannot be waited for as a condition, so the event loop runs briefly to
    // let a wrong clearing show itself.
    testing_support::spin(std::chrono::milliseconds(10));
    EXPECT_TRUE(settings.cachedDownlineData());
    // Another account's session empties the caches. That happens some time after the signal, hence
    // the wait.
    Q_EMIT quorval::ApiService::instance().sessionSaved("bob");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !settings.cachedDownlineData(); }));
}

TEST_F(RootAppTest, LookupsAnswerNullWithoutATree)
{
    makeRoot();
    // Destroying the root has to withdraw it from the lookup, or views would be handed pointers to
    // deleted providers.
    root.reset();
    EXPECT_EQ(Providers::instance().settings(), nullptr);
    EXPECT_EQ(Providers::instance().vmx(), nullptr);
    EXPECT_EQ(Providers::instance().api(), nullptr);
    EXPECT_EQ(Providers::instance().configuration(), nullptr);

    // And from QML the same.
    Stage stage(QUrl(QStringLiteral("qrc:/Quorval/Shell/RootApp.qml")));
    ASSERT_TRUE(stage.item());
    // The navigator and the messenger layer stand without providers.
    EXPECT_TRUE(stage.item()->findChild<QObject*>("root-navigator"));
    EXPECT_TRUE(stage.item()->findChild<QObject*>("root-messenger"));
}

// The window's first frame, on the landing screen as on the dashboard, waits
// for no QtQuick.Controls: their types register only when that plugin loads.
TEST_F(RootAppTest, TheFirstScreensBringInNoQuickControls)
{
    // qmlTypeId() returns -1 for a type that is not registered. Registration is per process and
    // not per engine, so the test can say nothing once something else has loaded the controls, and
    // it is skipped then.
    const auto controlsLoaded = [] { return qmlTypeId("QtQuick.Templates", 6, 0, "Control") >= 0; };
    if (controlsLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded QtQuick.Controls";
    makeRoot();
    struct Case {
        const char* location;
        const char* screen;
    };
    const Case cases[] = {{"/", "landing-screen"}, {"/dashboard", "dashboard-screen"}};
    for (const Case& c : cases) {
        // A router that already has a location would not take up the next case's, so it is reset
        // for each one.
        quorval::Router::instance().resetForTesting();
        // Set before the view is loaded, because the navigator opens its first screen from it.
        quorval::Router::instance().setInitialLocation(QString::fromLatin1(c.location));
        Stage stage(QUrl(QStringLiteral("qrc:/Quorval/Shell/RootApp.qml")));
        ASSERT_TRUE(stage.item());
        ASSERT_TRUE(testing_support::waitUntil([&] {
            return stage.item()->findChild<QQuickItem*>(QString::fromLatin1(c.screen)) != nullptr;
        })) << c.location;
        // Drawing a frame also brings in what is loaded only for painting, so the check covers the
        // first frame and not just the creation.
        stage.grab();
        EXPECT_FALSE(controlsLoaded()) << c.location;
    }
    quorval::Router::instance().resetForTesting();

    // The probe sees them once something does load them.
    QQmlEngine engine;
    QQmlComponent button(&engine);
    // Shows that the probe can succeed at all. With a mistyped module or type name it would return
    // -1 throughout, and the checks above would pass without meaning anything.
    button.setData("import QtQuick.Controls.Basic\nButton {}\n", QUrl());
    std::unique_ptr<QObject> made(button.create());
    EXPECT_TRUE(made);
    EXPECT_TRUE(controlsLoaded());
}

TEST_F(RootAppTest, TheViewsFollowTheThemeInPlace)
{
    RootApp& app = makeRoot();
    quorval::SettingsProvider& settings = app.state().settingsProvider();
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings.isLoaded(); }));
    Stage stage(QUrl(QStringLiteral("qrc:/Quorval/Shell/RootApp.qml")));
    QQuickItem* view = stage.item();
    ASSERT_TRUE(view);
    auto* navigator = view->findChild<QObject*>("root-navigator");
    ASSERT_TRUE(navigator);

    // The light theme's scaffold colour; #091A28 below is the dark one's.
    EXPECT_EQ(view->property("color").value<QColor>(), QColor("#F2F7FB"));
    // Not waited for: the root's colour has to change within the call itself.
    settings.toggleTheme();
    EXPECT_EQ(view->property("color").value<QColor>(), QColor("#091A28"));
    // The page over the root follows too: its corner is dark now.
    EXPECT_TRUE(testing_support::waitUntil([&] { return stage.grab().pixelColor(5, 5).lightness() < 60; }));

    // Back to the platform's brightness.
    run(settings.setThemeMode(ThemeMode::system));
    EXPECT_EQ(view->property("color").value<QColor>(), QColor("#F2F7FB"));
    // The platform's brightness counts because the mode is now system, so the view changes without
    // a settings call.
    quorval::PlatformAppearance::instance().setDarkForTesting(true);
    EXPECT_EQ(view->property("color").value<QColor>(), QColor("#091A28"));
    // The same view all along: nothing was made again.
    EXPECT_EQ(stage.item(), view);
    // An unchanged address shows that the navigator was kept, and with it the state of its pages.
    EXPECT_EQ(view->findChild<QObject*>("root-navigator"), navigator);
}

TEST_F(RootAppTest, TheLanguageSetsTheActiveLocaleAndTheCurrencyLabels)
{
    RootApp& app = makeRoot();
    quorval::SettingsProvider& settings = app.state().settingsProvider();
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings.isLoaded(); }));
    const quorval::AppConfiguration& configuration = app.state().configuration();

    struct Case {
        QString language;
        QString active;
    };
    // The stored language passes through the same resolution as at start-up: pt_BR falls back to
    // "pt", the unsupported "sw" to "en", and zh_CN becomes zh_SG.
    for (const Case& c :
        std::vector<Case> {{"zh_SG", "zh_SG"}, {"zh", "zh"}, {"pt_BR", "pt"}, {"sw", "en"}, {"zh_CN", "zh_SG"}}) {
        run(settings.setLanguage(c.language));
        EXPECT_EQ(configuration.activeLocale().code(), c.active) << c.language.toStdString();
    }
    EXPECT_EQ(configuration.supportedLocales().size(), 27);
    EXPECT_EQ(configuration.supportedLocales().first().code(), "en");
    run(settings.setLanguage(QStringLiteral("en"))); // the English title and labels
    EXPECT_EQ(configuration.title(), "Quorval");
    EXPECT_EQ(configuration.generatedTitle(), "Quorval");
    // The labels are static members that follow the active language, so they can be compared only
    // after the switch to English above.
    EXPECT_EQ(quorval::AppConstants::audLabel, "A$");
    EXPECT_EQ(quorval::AppConstants::usdLabel, "US$");
}

// The disk stays full a while: the user hears of it at the first setting
// it refuses, not at every one, and the settings still take effect.
TEST_F(RootAppTest, ASettingTheFullDiskRefusesIsToldOnceARun)
{
    testing_support::FullDisk disk;
    RootApp& app = makeRoot();
    quorval::SettingsProvider& settings = app.state().settingsProvider();
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings.isLoaded(); }));
    // Writes are refused only from here on, after the settings have loaded, so the load is not
    // affected.
    disk.refuseEveryWrite();
    // Capturing begins just before the changes, so the count takes in only their messages.
    LogCapture log("quorval.messenger");
    run(settings.setThemeMode(ThemeMode::dark));
    run(settings.setLanguage(QStringLiteral("de")));
    run(settings.setThemeMode(ThemeMode::light));
    // The values in memory are the new ones although none could be saved: the language from the
    // second change, the mode from the third.
    EXPECT_EQ(app.state().configuration().activeLocale().code(), "de");
    EXPECT_EQ(settings.themeMode(), ThemeMode::light);
    // Three refused saves in a row make one run and leave one message.
    EXPECT_EQ(log.lines().filter("The disk is full, so settings cannot be saved.").size(), 1)
        << log.lines().join("\n").toStdString();
}

TEST_F(RootAppTest, TheComponentGalleryInBothThemes)
{
    RootApp& app = makeRoot();
    quorval::SettingsProvider& settings = app.state().settingsProvider();
    ASSERT_TRUE(testing_support::waitUntil([&] { return settings.isLoaded(); }));
    Stage stage(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
    ASSERT_TRUE(stage.item());
    auto* card = stage.item()->findChild<QQuickItem*>("gallery-card");
    ASSERT_TRUE(card);

    // Both passes use the same stage, so the dark one also checks that the gallery changes in
    // place.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        run(settings.setThemeMode(mode));
        const quorval::ThemeData& theme = mode == ThemeMode::dark ? app.state().configuration().darkThemeData()
                                                                  : app.state().configuration().lightThemeData();
        EXPECT_EQ(card->property("radius").toReal(), theme.card.radius);
        EXPECT_EQ(card->property("color").value<QColor>(), theme.card.color);
        // Declared outside the lambda so that the last frame grabbed is still at hand for the
        // checks and for saving.
        QImage image;
        EXPECT_TRUE(testing_support::waitUntil([&] {
            image = stage.grab();
            return image.pixelColor(3, 3) == theme.scaffoldBackground;
        }));
        ASSERT_FALSE(image.isNull());
        // Repeats the condition of the wait, so that a failure prints the two colours and not
        // merely that time ran out.
        EXPECT_EQ(image.pixelColor(3, 3), theme.scaffoldBackground);
        saveForLooking(image, mode == ThemeMode::dark ? "gallery_dark.png" : "gallery_light.png");
    }
}
