// The app shell and the root navigator on screen: the layout on each side
// of the breakpoint, the highlighted tab, tab presses, the pages' own
// transitions, and which pages keep their state.

#include "quick_stage.h"

#include "l10n/app_localizations.h"
#include "shell/navigation/app_shell_state.h"
#include "shell/navigation/router.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using quick_testing::QuickStage;
using quorval::AppShellState;
using quorval::Router;
using quorval::SignInState;
using testing_support::waitUntil;

namespace {

// The macro must expand to a string literal, since it is joined to the file name at compile time.
const QUrl kStage = QUrl::fromLocalFile(QStringLiteral(NAVIGATION_FIXTURES "/NavigatorStage.qml"));

// Runs each test against the one shared router, which is reset before and after so that no
// location or page stack passes from test to test. Tests set the initial location first and build
// the stage after it.
class AppShellTest : public ::testing::Test {
protected:
    SignInState user = SignInState::signedOut;

    void SetUp() override
    {
        Router::instance().resetForTesting();
        // The lambda reads the member at each lookup, so a test changes the answer just by
        // assigning user, without installing a new lookup.
        Router::instance().setSignInLookup([this] { return user; });
        quick_testing::showTheme(false);
    }
    void TearDown() override
    {
        Router::instance().resetForTesting();
        quick_testing::showTheme(false);
    }

    static Router& router() { return Router::instance(); }

    // A tab page is swapped in the turn after the location changes: waits
    // until the page of that name is on show.
    static bool shows(const QuickStage& stage, const char* page)
    {
        // The page is looked up afresh on each poll, because it may not exist yet or may be
        // replaced while waiting. Returns false when it does not appear in time.
        return waitUntil([&] {
            auto* item = stage.find(page);
            return item && item->isVisible();
        });
    }

    // Lets what the last step queued run, for checks that nothing happened.
    static void letQueuedStepsRun() { testing_support::spin(std::chrono::milliseconds(20)); }

    static QColor colorOf(const QQuickItem* item) { return item->property("color").value<QColor>(); }
};

} // namespace

// Checks the two static rules alone, with neither a router nor a window.
TEST(AppShellStateTest, TheSelectedTabFollowsThePathPrefix)
{
    struct Case {
        const char* location;
        int index;
    };
    // The match is a plain prefix, so "/shopping" counts as the shop and a query makes no
    // difference. Locations that belong to no tab, such as "/" and "/wallet", select the first.
    for (const Case& c : {Case {"/dashboard", 0}, Case {"/shop", 1}, Case {"/shop?x=1", 1}, Case {"/shopping", 1},
             Case {"/profile?showLoginGuide=true", 2}, Case {"/profile", 2}, Case {"/", 0}, Case {"/wallet", 0}}) {
        EXPECT_EQ(AppShellState::selectedIndexFor(QString::fromLatin1(c.location)), c.index) << c.location;
    }
    EXPECT_FALSE(AppShellState::isWide(819));
    // The width is compared unrounded: 819.9 is still narrow, and 820 itself is already wide.
    EXPECT_FALSE(AppShellState::isWide(819.9));
    EXPECT_TRUE(AppShellState::isWide(820));
}

TEST(AppShellStateTest, PressingTheSelectedTabDoesNothingAndAnotherGoesThereWithoutAQuery)
{
    // A router of its own, apart from the shared instance, so this test needs no fixture and no
    // reset.
    Router router {nullptr};
    router.setSignInLookup([] { return SignInState::signedOut; });
    router.start(QStringLiteral("/profile?showLoginGuide=true"));
    AppShellState shell;
    shell.setRouter(&router);
    // The test does the wiring here: each move of the router is passed to the shell, whose
    // selected tab would otherwise stay at the first location.
    QObject::connect(&router, &Router::locationChanged, &shell, [&] { shell.setLocation(router.locationText()); });
    // The start happened before the connection was made, so the first location is handed over by
    // hand.
    shell.setLocation(router.locationText());
    QSignalSpy feedback(&shell, &AppShellState::feedbackRequested);
    // Attached after the start, so only moves caused by the presses are counted.
    QSignalSpy moved(&router, &Router::locationChanged);

    // Index 2 is the profile tab, already selected by the path even though the location has a
    // query. Going there again would drop the query, which the unchanged location rules out.
    shell.selectTab(2);
    EXPECT_EQ(feedback.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(router.locationText(), "/profile?showLoginGuide=true");

    shell.selectTab(0);
    EXPECT_EQ(feedback.count(), 1);
    EXPECT_EQ(router.locationText(), "/dashboard");
    shell.selectTab(2);
    EXPECT_EQ(feedback.count(), 2);
    // The same tab reached from elsewhere gives the bare path: the earlier showLoginGuide query is
    // not remembered.
    EXPECT_EQ(router.locationText(), "/profile");
    // The tabs are 0 to 2, so 7 is out of range and must be ignored: the feedback count stays at
    // 2.
    shell.selectTab(7);
    EXPECT_EQ(feedback.count(), 2);
}

TEST_F(AppShellTest, BottomBarAt819AndSideRailFrom820KeepingTheTabPage)
{
    router().setInitialLocation(QStringLiteral("/shop"));
    // One unit below the breakpoint of 820, so the later resize by a single unit is what switches
    // the layout.
    QuickStage stage(kStage, {819, 640});
    ASSERT_TRUE(stage.item());
    ASSERT_TRUE(shows(stage, "shop-screen"));
    auto* rail = stage.find("app-shell-rail");
    auto* bar = stage.find("app-shell-bottom-bar");
    auto* shop = stage.find("shop-screen");
    // Both the rail and the bar exist at either width and only their visibility changes, so these
    // pointers stay usable after the resizes.
    ASSERT_TRUE(rail && bar && shop);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(rail->isVisible());
    EXPECT_EQ(bar->height(), 68);
    // The page takes everything above the bar.
    EXPECT_EQ(shop->mapToScene({0, 0}).x(), 0);
    // 640 less the bar's 68 leaves 572 for the page.
    EXPECT_EQ(shop->height(), 640 - 68);

    stage.resize({820, 640});
    // The resize is laid out over later turns of the event loop, so the wait covers both the
    // rail's appearance and the page's move by the rail's width of 100.
    EXPECT_TRUE(waitUntil([&] { return rail->isVisible() && shop->mapToScene({0, 0}).x() == 100; }));
    EXPECT_TRUE(rail->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(rail->width(), 100);
    EXPECT_EQ(colorOf(rail), QColor("#0A2639"));
    // The same page, moved beside the rail, with its state.
    EXPECT_EQ(stage.find("shop-screen"), shop);
    EXPECT_EQ(shop->mapToScene({0, 0}).x(), 100);
    EXPECT_EQ(shop->height(), 640);

    // And back again, since the page must survive the switch in both directions.
    stage.resize({819, 640});
    EXPECT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(stage.find("shop-screen"), shop);
}

TEST_F(AppShellTest, TheHighlightedTabOnShopAndOnProfileWithTheGuide)
{
    struct Case {
        const char* location;
        int index;
    };
    for (const Case& c : {Case {"/shop", 1}, Case {"/profile?showLoginGuide=true", 2}}) {
        SCOPED_TRACE(c.location);
        // The shared router still holds the previous case's location, so it is reset before a new
        // initial one is set.
        Router::instance().resetForTesting();
        router().setInitialLocation(QString::fromLatin1(c.location));
        // The rail's tab colours are checked at both widths, even at 819 where the rail itself is
        // hidden.
        for (int width : {819, 1100}) {
            QuickStage stage(kStage, {width, 640});
            ASSERT_TRUE(stage.item());
            ASSERT_TRUE(shows(stage, c.index == 2 ? "profile-screen" : "shop-screen"));
            const QColor primary = quorval::ThemeState::instance().colors().primary;
            for (int i = 0; i < 3; ++i) {
                const bool selected = i == c.index;
                auto* railTab = stage.find(QStringLiteral("app-shell-rail-tab-%1").arg(i));
                auto* indicator = stage.find(QStringLiteral("app-shell-bottom-indicator-%1").arg(i));
                ASSERT_TRUE(railTab && indicator);
                // The selected tab has the primary colour at a tenth of its opacity, the others a
                // fully transparent fill.
                QColor expected = selected ? primary : QColor(Qt::transparent);
                if (selected)
                    expected.setAlphaF(0.1f);
                // Compared as 8-bit values, because QColor's own equality also sees the finer
                // 16-bit channels, where equal looking colours can differ.
                EXPECT_EQ(colorOf(railTab).rgba(), expected.rgba()) << i;
                // The indicator belongs to the bottom bar, so in the wide layout not even the
                // selected tab's may be visible.
                EXPECT_EQ(indicator->isVisible(), selected && width < 820) << i;
            }
            if (c.index == 2) {
                auto* profile = stage.find("profile-screen");
                ASSERT_TRUE(profile);
                // The query in the location must have reached the page as a property.
                EXPECT_TRUE(profile->property("showLoginGuide").toBool());
            }
        }
    }
}

TEST_F(AppShellTest, TabPressesGoToTheTabAndTheProfileIsBuiltFromEachVisitsQuery)
{
    router().setInitialLocation(QStringLiteral("/profile?showLoginGuide=true"));
    QuickStage stage(kStage, {1000, 640});
    ASSERT_TRUE(stage.item());
    ASSERT_TRUE(shows(stage, "profile-screen"));
    auto* profile = stage.find("profile-screen");
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->property("showLoginGuide").toBool());
    // The state object is found by type beneath the shell, so the spy listens to the very instance
    // that the tabs drive.
    auto* state = stage.find("app-shell")->findChild<AppShellState*>();
    ASSERT_TRUE(state);
    QSignalSpy feedback(state, &AppShellState::feedbackRequested);

    // The highlighted tab: no feedback, no navigation, the query stays.
    stage.click(stage.find("app-shell-rail-tab-2"));
    letQueuedStepsRun();
    EXPECT_EQ(feedback.count(), 0);
    EXPECT_EQ(router().locationText(), "/profile?showLoginGuide=true");
    // The same pointer as before: the page was not rebuilt by the press.
    EXPECT_EQ(stage.find("profile-screen"), profile);

    stage.click(stage.find("app-shell-rail-tab-0"));
    ASSERT_TRUE(shows(stage, "dashboard-screen"));
    // The old page may outlive the moment when the new one appears, so its removal is waited for
    // separately.
    EXPECT_TRUE(waitUntil([&] { return !stage.find("profile-screen"); }));
    EXPECT_EQ(feedback.count(), 1);
    EXPECT_EQ(router().locationText(), "/dashboard");
    EXPECT_TRUE(stage.find("dashboard-screen"));
    EXPECT_FALSE(stage.find("profile-screen"));

    stage.click(stage.find("app-shell-rail-tab-2"));
    ASSERT_TRUE(shows(stage, "profile-screen"));
    EXPECT_EQ(router().locationText(), "/profile");
    auto* again = stage.find("profile-screen");
    ASSERT_TRUE(again);
    // A page kept from the first visit would still have the guide on, so false here shows that it
    // was built anew from a location without a query.
    EXPECT_FALSE(again->property("showLoginGuide").toBool());

    // The bottom bar's destinations do the same.
    stage.resize({700, 640});
    // The helper serves here for a tab and not a page: the bar has to be on show before it can be
    // clicked.
    ASSERT_TRUE(shows(stage, "app-shell-bottom-tab-1"));
    stage.click(stage.find("app-shell-bottom-tab-1"));
    ASSERT_TRUE(shows(stage, "shop-screen"));
    EXPECT_EQ(router().locationText(), "/shop");
    // One each for dashboard, profile and shop; the first press, on the highlighted tab, added
    // none.
    EXPECT_EQ(feedback.count(), 3);
}

// Under the logo the rail shows the application name that the landing
// shows as its title; in these languages the second name message differs.
TEST_F(AppShellTest, TheRailShowsTheLandingsApplicationName)
{
    router().setInitialLocation(QStringLiteral("/shop"));
    QuickStage stage(kStage, {1000, 640});
    ASSERT_TRUE(stage.item());
    // One stage is used for all the languages, so this also covers changing the language while the
    // rail is on show.
    for (const char* code : {"en", "fa", "hi", "th", "my", "ur"}) {
        stage.item()->setProperty("locale", QString::fromLatin1(code));
        const quorval::AppLocalizations* messages = nullptr;
        auto* title = stage.find("app-shell-title");
        ASSERT_TRUE(title);
        // The rail follows once the scope's messages are the new language's.
        EXPECT_TRUE(waitUntil([&] {
            messages = stage.item()->property("messages").value<quorval::AppLocalizations*>();
            // The language code is checked first, because right after the switch the old messages
            // and the old title still agree with each other and would end the wait too early.
            return messages && messages->property("localeCode").toString() == QLatin1String(code)
                && title->property("text").toString() == messages->appName();
        })) << code;
        ASSERT_TRUE(messages) << code;
        // Repeats the comparison so that a failure prints both names; the wait alone would only
        // say false.
        EXPECT_EQ(title->property("text").toString(), messages->appName()) << code;
    }
}

// The shop tab's bag is outlined, in the rail and in the bottom bar. The
// free icon font has the bag in its solid face only; the outline is drawn.
TEST_F(AppShellTest, TheShopTabShowsAnOutlinedBag)
{
    router().setInitialLocation(QStringLiteral("/dashboard"));
    // The two widths on either side of the breakpoint bring up first the bottom bar's icons and
    // then the rail's.
    for (int width : {819, 820}) {
        QuickStage stage(kStage, {width, 640});
        ASSERT_TRUE(stage.item());
        ASSERT_TRUE(shows(stage, "dashboard-screen"));
        const QString prefix
            = width < 820 ? QStringLiteral("app-shell-bottom-icon-") : QStringLiteral("app-shell-rail-icon-");
        auto* bag = stage.find(prefix + QLatin1Char('1'));
        ASSERT_TRUE(bag) << width;
        EXPECT_EQ(bag->property("codePoint").toInt(), 0xF290);
        EXPECT_TRUE(bag->property("regular").toBool());
        // The code point stays set on the bag while its text is empty, so the glyph is not drawn
        // beneath the outline.
        EXPECT_TRUE(bag->property("text").toString().isEmpty()) << "no solid glyph under the outline";
        // Searched only inside this icon, so an outline that belongs to the other layout cannot
        // satisfy the check.
        auto* outline = quick_testing::QuickStage::findIn(bag, QStringLiteral("shopping-bag-outline"));
        ASSERT_TRUE(outline) << width;
        EXPECT_TRUE(qobject_cast<QQuickItem*>(outline)->isVisible());
        // The outline is a separate item and has to take over the icon's colour, or it would not
        // follow the tab's state.
        EXPECT_EQ(outline->property("color").value<QColor>(), bag->property("color").value<QColor>());
        // The other two stay glyphs: the power symbol and the outlined person.
        auto* power = stage.find(prefix + QLatin1Char('0'));
        auto* person = stage.find(prefix + QLatin1Char('2'));
        ASSERT_TRUE(power && person);
        EXPECT_EQ(power->property("codePoint").toInt(), 0xF011);
        EXPECT_FALSE(power->property("regular").toBool());
        EXPECT_EQ(person->property("codePoint").toInt(), 0xF007);
        EXPECT_TRUE(person->property("regular").toBool());
    }
}

TEST_F(AppShellTest, PagesSlideAndFadeWhileTabsSwitchAtOnce)
{
    // Assigned before the first location is set, so that lookups made for it already get the
    // signed-in answer.
    user = SignInState::signedIn;
    router().setInitialLocation(QStringLiteral("/dashboard"));
    QuickStage stage(kStage, {900, 600});
    ASSERT_TRUE(stage.item());
    ASSERT_TRUE(shows(stage, "dashboard-screen"));
    auto* dashboard = stage.find("dashboard-screen");
    ASSERT_TRUE(dashboard);

    // A tab switch shows the new page at once.
    router().go(QStringLiteral("/shop"));
    EXPECT_TRUE(shows(stage, "shop-screen"));
    auto* shell = stage.find("app-shell");
    ASSERT_TRUE(shell);
    // The shell has not moved: the tab switch took place inside it, without a page transition.
    EXPECT_EQ(shell->x(), 0);

    router().push(QStringLiteral("/wallet"));
    // Becomes null when the page is deleted, so the waits below can test it safely while the page
    // goes away.
    QPointer<QQuickItem> wallet;
    // On its way in from the right; the shell underneath stays still.
    ASSERT_TRUE(waitUntil([&] {
        wallet = stage.find("wallet-screen");
        // Strictly between the edges of the 900 wide window: 900 would be not yet started and 0
        // already arrived, so only a page in motion passes.
        return wallet && wallet->x() > 0 && wallet->x() < 900;
    }));
    EXPECT_EQ(shell->x(), 0);
    EXPECT_TRUE(shell->isVisible());
    EXPECT_TRUE(waitUntil([&] { return wallet && wallet->x() == 0; }));
    EXPECT_TRUE(router().canPop());

    // Back: the wallet slides out to the right; the shop page was kept.
    auto* shop = stage.find("shop-screen");
    router().pop();
    EXPECT_TRUE(waitUntil([&] { return wallet && wallet->x() > 0; }));
    EXPECT_TRUE(waitUntil([&] { return !stage.find("wallet-screen"); }));
    EXPECT_EQ(stage.find("shop-screen"), shop);

    // Sign-in fades in over the whole window.
    router().go(QStringLiteral("/login"));
    QPointer<QQuickItem> login;
    ASSERT_TRUE(waitUntil([&] {
        login = stage.find("login-screen");
        // Only a value between 0 and 1 proves a fade; a page that appeared at once would never
        // pass.
        return login && login->opacity() > 0.0 && login->opacity() < 1.0;
    }));
    EXPECT_EQ(login->x(), 0);
    EXPECT_TRUE(waitUntil([&] { return login && login->opacity() == 1.0; }));
    // Going to the sign-in page replaces the shell, where the push above had kept it underneath,
    // so the shell disappears in the end.
    EXPECT_TRUE(waitUntil([&] { return !stage.find("app-shell"); }));
}

TEST_F(AppShellTest, ScreenshotsOfTheShellOnEachSideOfTheBreakpoint)
{
    router().setInitialLocation(QStringLiteral("/shop"));
    struct Look {
        const char* locale;
        bool dark;
    };
    // Six looks at two widths make twelve pictures, with names such as "shell_820_ar_light.png".
    for (const Look& look : {Look {"en", false}, Look {"en", true}, Look {"ar", false}, Look {"ja", true},
             Look {"ta", false}, Look {"my", false}}) {
        quick_testing::showTheme(look.dark);
        for (int width : {819, 820}) {
            QuickStage stage(kStage, {width, 560});
            ASSERT_TRUE(stage.item());
            stage.item()->setProperty("locale", QString::fromLatin1(look.locale));
            ASSERT_TRUE(shows(stage, "shop-screen"));
            // Grabbing lays out and paints what is pending first.
            const QImage image = stage.window().grabWindow();
            ASSERT_FALSE(image.isNull());
            quick_testing::saveForLooking(
                image, QStringLiteral("shell_%1_%2_%3.png").arg(width).arg(look.locale, look.dark ? "dark" : "light"));
            // The rail's colour is the same in both themes.
            if (width == 820) {
                // In Arabic the layout is mirrored and the rail stands at the right edge, so the
                // sample is taken at 818 instead of 2.
                const int x = look.locale == QLatin1String("ar") ? width - 2 : 2;
                EXPECT_EQ(image.pixelColor(x, 400), QColor("#0A2639"));
                // Labels stay on one line inside the cell, shrinking if they
                // must.
                for (int i = 0; i < 3; ++i) {
                    auto* label = stage.find(QStringLiteral("app-shell-rail-label-%1").arg(i));
                    ASSERT_TRUE(label);
                    EXPECT_EQ(label->property("lineCount").toInt(), 1) << look.locale;
                    // Half a unit of tolerance for fractional text widths.
                    EXPECT_LE(label->property("contentWidth").toReal(), label->width() + 0.5) << look.locale;
                    // Shrinking may only go downwards from 10, so a larger size fails even if the
                    // label would fit.
                    EXPECT_LE(label->property("font").value<QFont>().pixelSize(), 10);
                }
            }
        }
        Router::instance().resetForTesting();
        // The lookup is installed again after the reset, so the next look starts from the same
        // state as SetUp gave the first.
        router().setSignInLookup([this] { return user; });
        router().setInitialLocation(QStringLiteral("/shop"));
    }
}
