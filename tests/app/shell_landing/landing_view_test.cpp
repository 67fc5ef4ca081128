// The landing's view: its element keys, its two layouts, how it looks, and
// that it draws nothing once done.

#include "core/view_loader.h"
#include "fake_landing_services.h"

#include "core/theme.h"
#include "core/theme_state.h"
#include "l10n/app_localizations.h"
#include "shell/app_main.h"
#include "shell/landing/landing_screen.h"
#include "support/quick_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using landing_test::FakeProviders;
using quorval::LandingScreen;
using shell_testing::ManualClock;

namespace {

using testing_support::findItem;
using testing_support::saveForLooking;

// Shows the real view in a window, with the landing state created from QML. Since no constructor
// arguments can be passed that way, the clock and the fakes go in through the default
// dependencies, set before show() loads anything.
class LandingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorval::registerQmlTypes();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        LandingScreen::Dependencies dependencies;
        dependencies.clock = clock;
        dependencies.services = [this] { return fakes.services(); };
        LandingScreen::setDefaultDependencies(dependencies);
    }

    void TearDown() override
    {
        item.reset();
        // The defaults are shared by the whole process and hold a lambda on this fixture, so they
        // are cleared before the fixture goes, and after the item that uses them.
        LandingScreen::setDefaultDependencies(std::nullopt);
        quorval::ThemeState::instance().show(quorval::lightTheme());
    }

    void show(QSize size, const QString& locale = QStringLiteral("en"))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoadedView view = quorval::loadView(engine, QUrl::fromLocalFile(QStringLiteral(LANDING_STAGE_QML)));
        ASSERT_TRUE(view) << view.error.toStdString();
        item = std::move(view.object);
        item->setProperty("locale", locale);
        window.resize(size);
        // Sets the visual parent, which puts the item in the window's scene; ownership stays with
        // the unique_ptr.
        item->setParentItem(window.contentItem());
        item->setSize(size);
        window.show();
        // The first frame starts the checks.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->doneChecks().isEmpty(); }));
        landing_test::settle();
    }

    // Goes from the loaded stage to its screen item and from there to the C++ state. Null while no
    // item is loaded.
    LandingScreen* state() const
    {
        QObject* screen = item ? item->property("screen").value<QObject*>() : nullptr;
        return screen ? screen->property("landingState").value<LandingScreen*>() : nullptr;
    }

    QQuickItem* find(const char* key) const { return findItem(item.get(), QString::fromLatin1(key)); }

    QImage grab()
    {
        // Let the pictures decode and the chips' colours settle.
        testing_support::waitUntil(
            [&] {
                auto* hero = find("landing-hero-image");
                // Status 1 is Image.Ready. The wait gives up after 2 s and the picture is taken
                // all the same.
                return hero && hero->property("status").toInt() == 1;
            },
            2s);
        // Real time passes here while the manual clock stands still, so no boot limit can expire
        // during a grab.
        testing_support::spin(300ms);
        return window.grabWindow();
    }

    std::shared_ptr<ManualClock> clock = landing_test::makeClock();
    FakeProviders fakes;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last, so the item is destroyed before the window and the engine it depends on.
    std::unique_ptr<QQuickItem> item;
};

TEST_F(LandingViewTest, TheElementKeysAndTheHeroSideInBothLayouts)
{
    struct Case {
        QSize size;
        qreal side;
        bool wide;
    };
    // From 720 to 808 wide the picture keeps to its half of the row.
    for (const Case& c : std::vector<Case> {
             {{1000, 800}, 360, true}, {{400, 800}, 304, false}, {{720, 720}, 316, true}, {{764, 720}, 338, true}}) {
        // In the wide layout the side grows by half the extra width: from 720 to 764 is 44 more,
        // and 316 becomes 338. By the same step 808 gives 360, the side also expected at 1000.
        show(c.size);
        QQuickItem* hero = find("landing-hero-image");
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->width(), c.side);
        EXPECT_EQ(hero->height(), c.side);
        EXPECT_EQ(find("landing-view")->property("wide").toBool(), c.wide);
        EXPECT_TRUE(find("landing-icon-status"));
        for (const char* key :
            {"landing-check-app", "landing-check-account", "landing-check-privacy", "landing-check-simulation"})
            EXPECT_TRUE(find(key)) << key;
        // No settings store: no version line.
        ASSERT_TRUE(find("landing-version"));
        EXPECT_FALSE(find("landing-version")->isVisible());
        // The window is used again for the next size, so the old view has to leave it first.
        item.reset();
    }
}

TEST_F(LandingViewTest, TheChipsFollowTheChecksAndTheFadeEndsInTheDashboard)
{
    fakes.api->restoredSession = true;
    fakes.settings->load.succeed();
    show({1000, 760});
    // The restored session takes the fast path, so all four marks are there before the clock
    // moves.
    EXPECT_EQ(state()->doneChecks().size(), 4);
    QString location;
    QObject::connect(state(), &LandingScreen::navigate, [&](const QString& to) { location = to; });

    // Half of the 420 ms fade, hence an opacity near 0.5; the second half brings it to exactly 0
    // and navigates.
    clock->advance(210ms);
    EXPECT_NEAR(find("landing-view")->opacity(), 0.5, 0.05);
    clock->advance(210ms);
    EXPECT_EQ(find("landing-view")->opacity(), 0.0);
    EXPECT_EQ(location, "/dashboard");
}

TEST_F(LandingViewTest, ScreenshotsWideAndNarrowCheckingAndDoneInBothThemesAndThreeScripts)
{
    struct Case {
        const char* name;
        QSize size;
        const char* locale;
        bool dark;
    };
    for (const Case& c : std::vector<Case> {{"wide", {1165, 720}, "en", false}, {"wide", {1165, 720}, "en", true},
             {"narrow", {420, 820}, "zh", false}, {"narrow", {420, 820}, "ar", true},
             // Just wide enough for the two halves.
             {"halves", {764, 720}, "en", true}, {"halves", {764, 720}, "ar", false},
             {"halves", {809, 500}, "zh", true}}) {
        quorval::ThemeState::instance().show(c.dark ? quorval::darkTheme() : quorval::lightTheme());
        // Fresh promises for each case. The old ones are already settled and would complete the
        // checks before the first picture. The services lambda reads fakes when called, so
        // assigning here is enough.
        fakes = FakeProviders();
        fakes.api->loggedIn = true;
        show(c.size, QString::fromLatin1(c.locale));
        const QString base = QStringLiteral("landing_%1_%2_%3").arg(c.name, c.locale, c.dark ? "dark" : "light");
        // The start-up sequence is still pending, so this shows the landing with its checks
        // unfinished.
        QImage checking = grab();
        ASSERT_FALSE(checking.isNull());
        saveForLooking(checking, base + "_checking.png");

        // The answers follow the order in which the landing asks, and each is delivered before the
        // next is given.
        fakes.api->startup.succeed();
        landing_test::settle();
        fakes.api->auth.succeed(true);
        landing_test::settle();
        fakes.api->shop.succeed();
        landing_test::settle();
        EXPECT_EQ(state()->doneChecks().size(), 4);
        QImage done = grab();
        saveForLooking(done, base + "_done.png");
        // Guards against two pictures of the same state, as when the marks never reach the chips.
        EXPECT_NE(checking, done);
        item.reset();
    }
}

// The title is the application name that the side rail shows under its
// logo; these languages write it in their own script.
TEST_F(LandingViewTest, TheTitleIsTheRailsApplicationName)
{
    for (const char* code : {"en", "fa", "hi", "th"}) {
        show({1000, 760}, QString::fromLatin1(code));
        // Taken from the stage itself, so the title is compared with the name in the very locale
        // that was set.
        const auto* messages = item->property("messages").value<quorval::AppLocalizations*>();
        ASSERT_TRUE(messages) << code;
        EXPECT_EQ(find("landing-view")->property("title").toString(), messages->appName()) << code;
        item.reset();
    }
}

// The connection-engine check shows a bolt inside a ring, the other three
// their glyphs alone.
TEST_F(LandingViewTest, TheConnectionEngineCheckShowsABoltInACircle)
{
    show({1000, 760});
    auto* bolt = find("landing-check-simulation");
    ASSERT_TRUE(bolt);
    EXPECT_EQ(bolt->property("codePoint").toInt(), 0xF0E7);
    EXPECT_TRUE(bolt->property("ringed").toBool());
    auto* ring = findItem(bolt, QStringLiteral("app-icon-ring"));
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    // The bolt sits well inside its ring.
    auto* glyph = findItem(bolt, QStringLiteral("app-icon-ringed-glyph"));
    ASSERT_TRUE(glyph);
    // Compares the font sizes of the inner glyph and of the icon as a whole, because a ringed
    // glyph has to shrink to fit.
    EXPECT_LT(glyph->property("font").value<QFont>().pixelSize(), bolt->property("font").value<QFont>().pixelSize());
    for (const char* key : {"landing-check-app", "landing-check-account", "landing-check-privacy"})
        EXPECT_FALSE(find(key)->property("ringed").toBool()) << key;
}

// Real time, on purpose: what is counted are the window's own frames.
TEST_F(LandingViewTest, NothingIsDrawnWhileNothingChangesOnceTheLandingIsDone)
{
    // The shortest way to the end: with the endpoint unavailable the start-up sequence is the one
    // answer needed before the fade.
    fakes.api->endpointUnavailable = true;
    show({1000, 760});
    fakes.api->startup.succeed();
    landing_test::settle();
    clock->advance(420ms);
    ASSERT_EQ(state()->exitFade(), 1.0);
    auto* button = find("idle-connect-button");
    ASSERT_TRUE(button && button->isVisible());
    // The picture decodes and the button appears; then all is still.
    testing_support::spin(1500ms);

    // Counting begins after the settling time, so frames drawn for the picture and the button are
    // left out.
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    // Ten seconds unless QUORVAL_IDLE_SECONDS gives another length.
    const int seconds
        = qEnvironmentVariableIsSet("QUORVAL_IDLE_SECONDS") ? qEnvironmentVariableIntValue("QUORVAL_IDLE_SECONDS") : 10;
    testing_support::spin(std::chrono::seconds(seconds));
    // A single frame is a failure: an animation still running behind the finished landing would
    // keep the window redrawing.
    EXPECT_EQ(frames, 0);
}

} // namespace
