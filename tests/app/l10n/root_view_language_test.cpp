// The running root view: choosing another language in the settings store
// changes the mounted view's texts in place and the host's window caption,
// without a restart.

#include "settings_test_support.h"
#include "shell/view_loader.h"

#include "api/api_service.h"
#include "channels/method_channel.h"
#include "connection/vmx_channel.h"
#include "l10n/localization_scope.h"
#include "l10n/window_title_sync.h"
#include "shell/app_main.h"
#include "shell/app_messenger.h"
#include "shell/root_app.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace shell_testing;
using testing_support::waitUntil;

namespace {

// Plays the host's side of the branding channel: the app sends on one end of the link, and the
// handler on the other end records the captions it receives.
class RootViewLanguageTest : public SettingsFixture {
protected:
    // Declared before the channel that is built on it, so it is also destroyed after it.
    engine::MessengerLink link;
    engine::MethodChannel host {link.platformSide(), quorval::WindowTitleSync::kBrandingChannel};
    // Captions in order of arrival. Repeats are kept, so the size checks count calls and not just
    // changes.
    QStringList titles;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        quorval::registerQmlTypes();
        // The messenger is set outside the fixture's members, so it has to be in place before the
        // test body builds the root.
        quorval::setAppMessenger(&link.appSide());
        host.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
            // getIf gives null when the argument is not a string; such a call is answered but not
            // recorded.
            if (const std::string* title = call.arguments.getIf<std::string>(); call.method == "setTitle" && title)
                titles.push_back(QString::fromStdString(*title));
            result.success();
        });
    }
    void TearDown() override
    {
        // The link dies with the fixture, so the app must let go of its end first.
        quorval::setAppMessenger(nullptr);
        SettingsFixture::TearDown();
    }
};

} // namespace

TEST_F(RootViewLanguageTest, TextsAndTheWindowTitleFollowTheChosenLanguage)
{
    quorval::VmxChannel channel(nullptr);
    quorval::RootApp root(quorval::ApiService::instance(), channel);
    quorval::SettingsProvider& settings = root.state().settingsProvider();
    // The language is chosen only once loading is over, which gives the test a known start.
    ASSERT_TRUE(waitUntil([&] { return settings.isLoaded(); }));
    run(settings.setLanguage(QStringLiteral("en")));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    quorval::LoadedView loaded = quorval::loadView(engine, quorval::defaultRootView());
    ASSERT_TRUE(loaded) << loaded.error.toStdString();
    // The view is owned here: setParentItem below sets the visual parent and not the owner. The
    // engine is declared earlier and so outlives the view.
    std::unique_ptr<QQuickItem> view = std::move(loaded.object);
    QQuickWindow window;
    window.resize(400, 300);
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(400, 300));
    window.show();

    // The same scope pointer serves to the end of the test, which holds only if the view is
    // changed in place and not rebuilt. The messages are fetched anew after each switch.
    auto* scope = view->findChild<quorval::LocalizationScope*>(QStringLiteral("root-app-localization"));
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->messages()->appTitle(), QStringLiteral("Quorval"));
    // The caption travels over the channel, so it is waited for, while the scope's texts are read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return titles == QStringList {QStringLiteral("Quorval")}; }))
        << titles.join(u'|').toStdString();

    run(settings.setLanguage(QStringLiteral("ru")));
    EXPECT_EQ(scope->messages()->localeCode(), QStringLiteral("ru"));
    EXPECT_EQ(scope->messages()->appTitle(), QStringLiteral("Кворвал"));
    EXPECT_FALSE(scope->rightToLeft());
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 2; }));
    EXPECT_EQ(titles.last(), QStringLiteral("Кворвал"));

    run(settings.setLanguage(QStringLiteral("ar")));
    EXPECT_EQ(scope->messages()->appTitle(), QStringLiteral("كوورفال"));
    // Arabic is the one language here that turns the layout round.
    EXPECT_TRUE(scope->rightToLeft());
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 3; }));
    EXPECT_EQ(titles.last(), QStringLiteral("كوورفال"));

    // The platform's Chinese of Singapore, chosen by the settings store.
    run(settings.setLanguage(QStringLiteral("zh_SG")));
    // The region must survive, because plain zh would give the traditional script.
    EXPECT_EQ(scope->messages()->localeCode(), QStringLiteral("zh_SG"));
    EXPECT_EQ(scope->messages()->dashboard(), QStringLiteral("仪表盘"));
    ASSERT_TRUE(waitUntil([&] { return titles.size() == 4; }));
    EXPECT_EQ(titles.last(), QStringLiteral("夸沃瓦尔"));
}
