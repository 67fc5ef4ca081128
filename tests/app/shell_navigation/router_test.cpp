// The route table and the sign-in guard, as the app's router applies them:
// every route for each kind of user, the guard's separate step to sign-in,
// the query flags, the redirect, unknown paths, go against push, and
// results handed back by pop.

#include "shell/navigation/route_guard.h"
#include "shell/navigation/route_location.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"

#include "support/test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using quorval::PageKind;
using quorval::RouteLocation;
using quorval::Router;
using quorval::SignInState;

namespace {

// Drives the router without any window and reads the outcome from its page list, its signals and
// the futures of its pushes. A navigation asks the sign-in lookup for the user's state and passes
// the guard; an allowed one changes the pages at once, while a blocked one changes nothing until
// the event loop runs the queued step to sign-in. The tests therefore check the state right after
// the call first, and spin the loop before they look for the sign-in page.
struct User {
    const char* name;
    SignInState state;
};

// A guest account is a signed-in account as far as the guard can tell.
const User kUsers[] = {{"no provider", SignInState::noProvider}, {"signed out", SignInState::signedOut},
    {"guest", SignInState::signedIn}, {"signed in", SignInState::signedIn}};

// What one location should lead to. The kind and screen are those of the page landed on, so a
// redirected route carries its target's values.
struct RouteCase {
    const char* location;
    const char* landsOn; // for a user who may enter
    const char* kind;
    bool isPublic;
    const char* screen;
};

// Kept in the same order as the route table, since the first test compares the two by index.
// /about is the one row that lands elsewhere: it carries the dashboard's kind and screen.
const RouteCase kRoutes[] = {
    {"/", "/", "fade", true, "qrc:/Quorval/Shell/landing/LandingScreen.qml"},
    {"/about", "/dashboard", "tab", true, "qrc:/Quorval/Connection/DashboardScreen.qml"},
    {"/login", "/login", "fade", true, "qrc:/Quorval/Account/LoginScreen.qml"},
    {"/register", "/register", "fade", true, "qrc:/Quorval/Account/RegisterScreen.qml"},
    {"/wallet", "/wallet", "slide", false, "qrc:/Quorval/Referral/WalletScreen.qml"},
    {"/order", "/order", "slide", false, "qrc:/Quorval/Shop/OrdersScreen.qml"},
    {"/device", "/device", "slide", false, "qrc:/Quorval/Account/DevicesScreen.qml"},
    {"/referral", "/referral", "slide", false, "qrc:/Quorval/Referral/ReferralScreen.qml"},
    {"/notices", "/notices", "slide", false, "qrc:/Quorval/Support/NoticesScreen.qml"},
    {"/support", "/support", "slide", false, "qrc:/Quorval/Support/SupportScreen.qml"},
    {"/user", "/user", "slide", false, "qrc:/Quorval/Account/AccountScreen.qml"},
    {"/dashboard", "/dashboard", "tab", true, "qrc:/Quorval/Connection/DashboardScreen.qml"},
    {"/shop", "/shop", "tab", true, "qrc:/Quorval/Shop/ShopScreen.qml"},
    {"/profile", "/profile", "tab", true, "qrc:/Quorval/Account/ProfileScreen.qml"},
};

class RouterTest : public ::testing::Test {
protected:
    Router router {nullptr};
    // The lookup reads this member at the time of each call, so a test can sign the user in or out
    // between two navigations.
    SignInState user = SignInState::signedOut;

    void SetUp() override
    {
        router.setSignInLookup([this] { return user; });
    }

    // Lets the guard's queued step run, for checks that nothing more came
    // of it.
    static void settle() { testing_support::spin(std::chrono::milliseconds(5)); }

    // A tab lives inside the shell page, whose description holds the visible screen under
    // "tabScreen"; a page of its own has it under "screen".
    QString screenOnTop() const
    {
        const QVariantMap top = Router::describe(router.pages().back());
        return top.value(top.value("shell").toBool() ? "tabScreen" : "screen").toString();
    }
};

} // namespace

TEST_F(RouterTest, TheTableHasFourteenRoutesInOrderWithTheirPageKinds)
{
    const auto& table = quorval::routeTable();
    // The loop indexes both tables with one counter, so a difference in size has to end the test
    // here.
    ASSERT_EQ(table.size(), std::size(kRoutes));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].path, kRoutes[i].location);
        // A redirect shows no page of its own, so its kind is not compared; the row holds the kind
        // of the page it leads to.
        if (!table[i].redirect) {
            EXPECT_EQ(quorval::pageKindName(table[i].kind), kRoutes[i].kind) << kRoutes[i].location;
        }
    }
    EXPECT_EQ(quorval::pageTransitionMs(PageKind::fade), 300);
    EXPECT_EQ(quorval::pageTransitionMs(PageKind::slide), 300);
    EXPECT_EQ(quorval::pageTransitionMs(PageKind::tab), 0);
}

TEST_F(RouterTest, EveryRouteForEveryKindOfUser)
{
    for (const User& who : kUsers) {
        for (const RouteCase& route : kRoutes) {
            SCOPED_TRACE(std::string(who.name) + " " + route.location);
            // A new router for each pair, so that neither the pages nor a queued step to sign-in
            // from one case reach the next.
            Router fresh {nullptr};
            fresh.setSignInLookup([state = who.state] { return state; });
            // The dashboard is public, which gives each kind of user the same page to start from
            // and, when blocked, to stay on.
            fresh.start(QStringLiteral("/dashboard"));
            QSignalSpy blocked(&fresh, &Router::navigationBlocked);

            fresh.go(QString::fromLatin1(route.location));
            // "no provider" and "signed out" are both turned away from a route that is not public;
            // the guest enters because its state is signedIn.
            const bool enters = route.isPublic || who.state == SignInState::signedIn;
            if (enters) {
                EXPECT_EQ(fresh.path(), route.landsOn);
                EXPECT_EQ(blocked.count(), 0);
                const QVariantMap top = Router::describe(fresh.pages().back());
                EXPECT_EQ(top.value("kind").toString(), route.kind);
                const QString screen = top.value(top.value("shell").toBool() ? "tabScreen" : "screen").toString();
                EXPECT_EQ(screen, route.screen);
            } else {
                // Right after the call the old page is still there although navigationBlocked has
                // already been sent. The move to sign-in shows up once waitUntil lets events run.
                EXPECT_EQ(fresh.path(), "/dashboard");
                EXPECT_EQ(blocked.count(), 1);
                EXPECT_TRUE(testing_support::waitUntil([&] { return fresh.path() == "/login"; }));
            }
        }
    }
}

TEST_F(RouterTest, ABlockedNavigationLeavesThePageAndGoesToSignInAsASeparateStep)
{
    router.start(QStringLiteral("/shop"));
    QSignalSpy replaced(&router, &Router::pagesReplaced);
    QSignalSpy pushed(&router, &Router::pagePushed);

    router.go(QStringLiteral("/wallet?tab=2"));
    // Nothing happened yet: the current page stays.
    EXPECT_EQ(router.location().toString(), "/shop");
    EXPECT_EQ(replaced.count(), 0);

    ASSERT_TRUE(testing_support::waitUntil([&] { return router.location().toString() == "/login"; }));
    ASSERT_EQ(replaced.count(), 1);
    // The step to sign-in replaces the page list, and the blocked target's query is not carried
    // along.
    EXPECT_EQ(replaced.at(0).at(0).toMap().value("path"), "/login");
    // The wallet is not opened afterwards, and not remembered.
    settle();
    // After the extra spin there is still the one sign-in page, so no second step toward the
    // wallet was queued.
    EXPECT_EQ(router.path(), "/login");
    EXPECT_EQ(router.pages().size(), 1u);

    // A push is blocked the same way, and its caller hears nothing back.
    router.go(QStringLiteral("/dashboard"));
    QFuture<QVariant> result = router.pushForResult(QStringLiteral("/user"));
    // A blocked push finishes its future at once with an invalid value; a caller waiting for a
    // page that never opens would otherwise wait forever.
    ASSERT_TRUE(result.isFinished());
    EXPECT_FALSE(result.result().isValid());
    // The step to sign-in that follows does not stack a page either: the dashboard is replaced, as
    // after a blocked go.
    EXPECT_EQ(pushed.count(), 0);
    settle();
    EXPECT_EQ(router.path(), "/login");
}

TEST_F(RouterTest, TheGuardReadsOnlyThePathOfTheTarget)
{
    using quorval::GuardDecision;
    using quorval::routeGuard;
    const GuardDecision toLogin = GuardDecision::blockThenGo(QStringLiteral("/login"));
    EXPECT_EQ(routeGuard(RouteLocation::parse("/profile?showLoginGuide=true"), SignInState::signedOut),
        GuardDecision::allow());
    // "/login" inside the query does not make the target public, as the path is still /wallet.
    EXPECT_EQ(routeGuard(RouteLocation::parse("/wallet?x=/login"), SignInState::noProvider), toLogin);
    // Paths are compared exactly. "/Wallet" differs in case and "/shop/extra" merely begins with a
    // public path, so both count as not public and lead to sign-in.
    EXPECT_EQ(routeGuard(RouteLocation::parse("/Wallet"), SignInState::signedOut), toLogin);
    EXPECT_EQ(routeGuard(RouteLocation::parse("/shop/extra"), SignInState::signedOut), toLogin);
    EXPECT_EQ(routeGuard(RouteLocation::parse("/wallet"), SignInState::signedIn), GuardDecision::allow());
    // No ApiProvider at all counts as signed out.
    EXPECT_EQ(quorval::signInStateOf(nullptr), SignInState::noProvider);
}

TEST_F(RouterTest, QueryFlagsAreExactAndCaseSensitive)
{
    struct Case {
        const char* location;
        const char* flag;
        bool expected;
    };
    // A flag is true for exactly one value, "true" or "purchase" in this spelling. "1", "TRUE", an
    // empty value or a trailing encoded space all give false, as does a name in another case.
    const Case cases[] = {
        {"/profile?showLoginGuide=true", "showLoginGuide", true},
        {"/profile", "showLoginGuide", false},
        {"/profile?showLoginGuide=1", "showLoginGuide", false},
        {"/profile?showLoginGuide=TRUE", "showLoginGuide", false},
        {"/profile?showLoginGuide=", "showLoginGuide", false},
        {"/profile?showloginguide=true", "showLoginGuide", false},
        {"/profile?a=b&showLoginGuide=true", "showLoginGuide", true},
        {"/register?from=purchase", "fromPurchase", true},
        {"/register", "fromPurchase", false},
        {"/register?from=Purchase", "fromPurchase", false},
        {"/register?from=shop", "fromPurchase", false},
        {"/register?from=purchase%20", "fromPurchase", false},
    };
    user = SignInState::signedOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // The router was never started here; go works without it and puts the first page in place.
        router.go(QString::fromLatin1(c.location));
        const QVariantMap top = Router::describe(router.pages().back());
        // Profile is a tab and gets its arguments through the shell page, register is a page of
        // its own, hence the two keys.
        const QVariantMap arguments = top.value(top.value("shell").toBool() ? "tabProperties" : "properties").toMap();
        // A missing key would read as false below and let the negative cases pass, so the flag has
        // to be present even when it is off.
        ASSERT_TRUE(arguments.contains(c.flag));
        EXPECT_EQ(arguments.value(c.flag).toBool(), c.expected);
    }
    // No other route reads its query.
    router.go(QStringLiteral("/shop?showLoginGuide=true"));
    EXPECT_TRUE(Router::describe(router.pages().back()).value("tabProperties").toMap().isEmpty());
}

// The sign-in after an expired session carries the account's name, every
// character of it, to the sign-in page's field.
TEST_F(RouterTest, TheSignInLocationCarriesTheAccountsNameWhole)
{
    EXPECT_EQ(quorval::signInLocationFor(QString()), QStringLiteral("/login"));
    user = SignInState::signedOut;
    // The second name holds characters with a meaning in a location: unescaped, "&" would end the
    // value, "#" would start the fragment and "+" would be read as a space.
    for (const char* name : {"demo@quorval.test", "a+b&c=d#e@quorval.test", "quorvaluser1", ""}) {
        SCOPED_TRACE(name);
        router.go(quorval::signInLocationFor(QString::fromLatin1(name)));
        EXPECT_EQ(router.path(), QStringLiteral("/login"));
        const QVariantMap top = Router::describe(router.pages().back());
        EXPECT_EQ(top.value("properties").toMap().value("prefillIdentifier").toString(), QString::fromLatin1(name));
    }
}

TEST_F(RouterTest, AboutShowsTheDashboardTabUnderItsOwnLocation)
{
    router.start();
    QSignalSpy changed(&router, &Router::locationChanged);
    router.go(QStringLiteral("/about?x=1"));
    // The redirect changes the location itself, not just the screen, and drops the query "x=1".
    EXPECT_EQ(router.location().toString(), "/dashboard");
    EXPECT_EQ(screenOnTop(), "qrc:/Quorval/Connection/DashboardScreen.qml");
    EXPECT_GE(changed.count(), 1);
}

TEST_F(RouterTest, StartsAtTheLandingScreenWithAFade)
{
    EXPECT_FALSE(router.started());
    QSignalSpy replaced(&router, &Router::pagesReplaced);
    router.start();
    ASSERT_EQ(replaced.count(), 1);
    const QVariantMap page = replaced.at(0).at(0).toMap();
    EXPECT_EQ(page.value("path"), "/");
    EXPECT_EQ(page.value("kind"), "fade");
    EXPECT_EQ(page.value("duration"), 300);
    EXPECT_EQ(page.value("screen"), "qrc:/Quorval/Shell/landing/LandingScreen.qml");
    // Only the first call counts.
    router.start(QStringLiteral("/shop"));
    // The second start is ignored, not treated as a navigation, so the landing page stays.
    EXPECT_EQ(router.path(), "/");
}

TEST_F(RouterTest, AnUnknownPathSendsASignedOutUserToSignInAndLeavesASignedInOneWhereTheyAre)
{
    router.start(QStringLiteral("/shop"));
    router.go(QStringLiteral("/nowhere"));
    EXPECT_EQ(router.path(), "/shop");
    EXPECT_TRUE(testing_support::waitUntil([&] { return router.path() == "/login"; }));

    user = SignInState::signedIn;
    // Leaves the sign-in page before the spies are attached, so that their counts cover just the
    // two unknown paths.
    router.go(QStringLiteral("/shop"));
    QSignalSpy replaced(&router, &Router::pagesReplaced);
    QSignalSpy updated(&router, &Router::pageUpdated);
    router.go(QStringLiteral("/nowhere"));
    QFuture<QVariant> pushed = router.pushForResult(QStringLiteral("/also/nowhere"));
    settle();
    EXPECT_EQ(router.path(), "/shop");
    EXPECT_EQ(replaced.count() + updated.count(), 0);
    // The refused push has to finish its future although no page was opened and the user was not
    // sent anywhere.
    EXPECT_TRUE(pushed.isFinished());
}

TEST_F(RouterTest, GoReplacesAndPushStacks)
{
    user = SignInState::signedIn;
    router.start(QStringLiteral("/dashboard"));
    QSignalSpy pushed(&router, &Router::pagePushed);
    QSignalSpy popped(&router, &Router::pagesPopped);
    QSignalSpy replaced(&router, &Router::pagesReplaced);
    QSignalSpy updated(&router, &Router::pageUpdated);

    // Tabs swap inside the one shell page.
    router.go(QStringLiteral("/shop"));
    EXPECT_EQ(router.pages().size(), 1u);
    // Going from one tab to another reports an update of the existing page instead of a
    // replacement.
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
    // Remembered to tell a kept shell page from a new one of the same look.
    const int shellId = router.pages().front().id;

    router.push(QStringLiteral("/wallet"));
    router.push(QStringLiteral("/order"));
    EXPECT_EQ(pushed.count(), 2);
    EXPECT_EQ(router.pages().size(), 3u);
    EXPECT_TRUE(router.canPop());
    EXPECT_EQ(pushed.at(0).at(0).toMap().value("kind"), "slide");

    // "go" to a tab keeps the shell and drops what lay above it, the top
    // page leaving with its own transition.
    router.go(QStringLiteral("/profile"));
    ASSERT_EQ(popped.count(), 1);
    // The first argument is the number of pages taken off: wallet and order leave, three pages
    // become one. The third is the kind of the page that was on top, which sets the transition.
    EXPECT_EQ(popped.at(0).at(0).toInt(), 2);
    EXPECT_EQ(popped.at(0).at(2).toString(), "slide");
    EXPECT_EQ(router.pages().size(), 1u);
    // The same id shows that the shell survived and merely changed its tab.
    EXPECT_EQ(router.pages().front().id, shellId);
    EXPECT_EQ(router.path(), "/profile");
    EXPECT_FALSE(router.canPop());

    // "go" to a page of its own replaces everything.
    router.go(QStringLiteral("/login"));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(router.pages().size(), 1u);
    // The shell is gone and the sign-in page has an id of its own.
    EXPECT_NE(router.pages().front().id, shellId);

    // "push" of a page from sign-in, and back.
    router.push(QStringLiteral("/register?from=purchase"));
    EXPECT_EQ(router.pages().size(), 2u);
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.path(), "/login");
}

TEST_F(RouterTest, PopHandsTheResultToThePusher)
{
    user = SignInState::signedIn;
    router.start(QStringLiteral("/profile"));
    // The stack is now profile, device, support, and each push holds its own future. Pops answer
    // from the top, so support's result must not finish device's.
    QFuture<QVariant> device = router.pushForResult(QStringLiteral("/device"));
    QFuture<QVariant> support = router.pushForResult(QStringLiteral("/support"));
    EXPECT_FALSE(device.isFinished());

    // The value goes to whoever pushed the page being closed, here support, and the page below it
    // becomes current.
    EXPECT_TRUE(router.pop(QVariantMap {{"ticket", 7}}));
    ASSERT_TRUE(support.isFinished());
    EXPECT_EQ(support.result().toMap().value("ticket").toInt(), 7);
    EXPECT_EQ(router.path(), "/device");

    EXPECT_TRUE(router.pop(true));
    ASSERT_TRUE(device.isFinished());
    EXPECT_EQ(device.result(), QVariant(true));

    // Nothing left to go back to.
    EXPECT_FALSE(router.canPop());
    // The last page cannot be popped: the call returns false, the value is given to nobody and the
    // location stays.
    EXPECT_FALSE(router.pop(1));
    EXPECT_EQ(router.path(), "/profile");

    // A page that goes because of a "go" answers nothing.
    QFuture<QVariant> wallet = router.pushForResult(QStringLiteral("/wallet"));
    router.go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(wallet.isFinished());
    // The future still finishes when its page is dropped, but with an invalid value, which lets
    // the pusher tell this from an answer such as false.
    EXPECT_FALSE(wallet.result().isValid());
}

TEST_F(RouterTest, TheSameLocationKeepsThePageAndANewQueryUpdatesIt)
{
    router.start(QStringLiteral("/register"));
    const int id = router.pages().front().id;
    QSignalSpy updated(&router, &Router::pageUpdated);
    router.go(QStringLiteral("/register"));
    // The very same location is no change, so nothing is sent.
    EXPECT_EQ(updated.count(), 0);
    router.go(QStringLiteral("/register?from=purchase"));
    ASSERT_EQ(updated.count(), 1);
    // A new query on the same path keeps the page and its id and sends the changed properties
    // through pageUpdated.
    EXPECT_EQ(router.pages().front().id, id);
    EXPECT_TRUE(updated.at(0).at(0).toMap().value("properties").toMap().value("fromPurchase").toBool());
}

TEST(RouteLocationTest, ParsesTheAppsLocations)
{
    struct Case {
        const char* text;
        const char* path;
        // The location written out again, which may differ from the input.
        const char* text_again;
    };
    // Empty text becomes "/", a trailing slash and a fragment are dropped, and "+" in a query is
    // read as a space and written as "%20".
    const Case cases[] = {
        {"", "/", "/"},
        {"/", "/", "/"},
        {"/wallet/", "/wallet", "/wallet"},
        {"/profile?showLoginGuide=true", "/profile", "/profile?showLoginGuide=true"},
        {"/register?from=purchase#top", "/register", "/register?from=purchase"},
        // Not a host name: a path like any other, which no route matches.
        {"//evil.example/wallet", "//evil.example/wallet", "//evil.example/wallet"},
        {"/shop?q=a+b", "/shop", "/shop?q=a%20b"},
    };
    for (const Case& c : cases) {
        const RouteLocation location = RouteLocation::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(location.path(), c.path) << c.text;
        EXPECT_EQ(location.toString(), c.text_again) << c.text;
    }
    const RouteLocation twice = RouteLocation::parse("/x?a=1&a=2");
    // The first value wins when a name is repeated.
    EXPECT_EQ(twice.queryValue("a"), "1");
    EXPECT_FALSE(twice.queryValue("b"));
    EXPECT_EQ(quorval::findRoute("//evil.example/wallet"), nullptr);
}
