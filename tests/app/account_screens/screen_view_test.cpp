// The two screens as views, by element key: Enter in a field submits its
// form through the form's throttle, Tab walks the sign-in form in reading
// order, and the registration's code step shows its error under the boxes.

#include "screen_test_support.h"

#include "account/account_display.h"
#include "account/login_screen.h"
#include "account/register_screen.h"
#include "shell/app_main.h"
#include "support/quick_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

using namespace screen_testing;
using testing_support::findItem;

// Loads the sign-in and registration forms from QML into a shown window and works them with key
// presses and mouse clicks. The QML creates the screen objects itself, so SetUp installs the
// recording dependencies as defaults, and this has to happen before load(). Input goes to the
// window and reaches whichever item has the focus; outcomes are read from items found by key, from
// the recorded messages and navigations, or from the provider and backend. Answers arrive through
// the event loop, so tests poll for them. The last test needs no form and asks signInNameOf
// directly.
class ScreenViewTest : public ScreenFixture {
protected:
    // Declared before the root item, so the engine outlives the items it created even when the
    // members are destroyed in their default order.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The QML files use these types, so they must be registered before a component is created.
        quorval::registerQmlTypes();
        engine.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoginScreen::setDefaultDependencies(dependencies());
        quorval::RegisterScreen::setDefaultDependencies(dependencies());
        window.resize(720, 900);
        window.show();
        // Focus and input need a window that is really on screen. A failed ASSERT in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The form goes first, because the screens in it hold callbacks that point back into this
        // fixture.
        root.reset();
        // The defaults outlast a single test and capture this fixture, so they are removed before
        // it is gone.
        quorval::LoginScreen::setDefaultDependencies(std::nullopt);
        quorval::RegisterScreen::setDefaultDependencies(std::nullopt);
        ScreenFixture::TearDown();
    }
    void load(const char* file, const QVariantMap& properties = {})
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quorval/Account/%1").arg(QLatin1String(file))));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // The properties are set before the component completes, so the form sees them from the
        // start. The caller owns the created item, and a second load() destroys the form before
        // it.
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        ASSERT_TRUE(root);
        // The visual parent puts the form into the window, where it is drawn and receives input.
        // Ownership stays with root.
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
    }
    QQuickItem* item(const char* key) { return findItem(root.get(), QString::fromLatin1(key)); }
    void typeInto(const char* key, const char* text)
    {
        QQuickItem* field = item(key);
        ASSERT_TRUE(field) << key;
        // Key clicks are sent to the window, which passes them to the focused item, so the field
        // must have the focus before the first character.
        field->forceActiveFocus();
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&window, *c);
    }
    QString focused() const { return window.activeFocusItem() ? window.activeFocusItem()->objectName() : QString(); }
};

TEST_F(ScreenViewTest, EnterInEitherSignInFieldSubmitsOnceThroughTheThrottle)
{
    load("LoginScreen.qml");
    typeInto("login-identifier", "demo@quorval.test");
    typeInto("login-password", "wrong-password");
    // Return is pressed once in each field. Both go through the form's one throttle, so the second
    // adds no login request.
    QTest::keyClick(&window, Qt::Key_Return);
    item("login-identifier")->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitUntil([this] { return !shown.empty(); }, std::chrono::seconds(20)));
    // Outstanding work ends before the count, so a second request on its way would not be missed.
    settle();
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 1);
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
}

TEST_F(ScreenViewTest, TabWalksTheSignInFormInReadingOrder)
{
    load("LoginScreen.qml");
    // The walk starts in the first field, so the five Tabs record the five stops after it and not
    // the field itself.
    item("login-identifier")->forceActiveFocus();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        order << focused();
    }
    EXPECT_EQ(order,
        (QStringList {QStringLiteral("login-password"), QStringLiteral("login-password-eye"),
            QStringLiteral("login_button"), QStringLiteral("login-forgot-password"),
            QStringLiteral("login-create-account")}));
}

TEST_F(ScreenViewTest, AFieldErrorShowsUnderItsField)
{
    load("LoginScreen.qml");
    // Accepted neither as an address nor as a user name. The form finds this out itself, so the
    // error can be read right after Return, without waiting.
    typeInto("login-identifier", "abcdefg");
    QTest::keyClick(&window, Qt::Key_Return);
    QQuickItem* error = item("login-identifier-error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), en->enterValidEmailOrUsername());
}

TEST_F(ScreenViewTest, TheCodeStepShowsItsErrorAndTheBoxesSubmitWhenComplete)
{
    load("RegisterScreen.qml");
    QQuickItem* emailTile = item("register-mode-email");
    ASSERT_TRUE(emailTile);
    // The point (10, 10) lies inside the tile and is turned into window coordinates, which the
    // mouse event expects.
    QTest::mouseClick(&window, Qt::LeftButton, {}, emailTile->mapToScene(QPointF(10, 10)).toPoint());
    typeInto("register-email", "viewer@quorval.test");
    typeInto("register-password", "password1");
    typeInto("register-confirm-password", "password1");
    for (const char* box : {"register-age", "register-terms"}) {
        QQuickItem* consent = item(box);
        ASSERT_TRUE(consent) << box;
        // Ticked from the keyboard, as the form is walked by Tab.
        consent->forceActiveFocus();
        QTest::keyClick(&window, Qt::Key_Space);
        ASSERT_TRUE(consent->property("checked").toBool()) << box;
    }
    // Return has to come from a text field to submit the form, and the focus is still on the last
    // consent box.
    item("register-confirm-password")->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    // The code view may not exist yet when polling starts, so the item is checked for null before
    // its visibility.
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return item("register-code-view") && item("register-code-view")->isVisible(); },
        std::chrono::seconds(20)));
    // Only the first box is focused by hand. The focus moves on with each digit, and the sixth
    // submits the code without Return.
    item("code-box-0")->forceActiveFocus();
    for (char c : std::string("999999"))
        QTest::keyClick(&window, c);
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return item("register-code-error")->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(item("register-code-error")->property("text").toString(), en->invalidVerificationCode());
}

// The link says "Sign In": it goes back to the sign-in that opened the
// registration, and opens it when the registration came from elsewhere.
TEST_F(ScreenViewTest, TheSignInLinkLeadsToTheSignInFromWhereverTheFormWasOpened)
{
    struct Case {
        bool pageBelow;
        const char* below;
        const char* expected;
    };
    // Only a sign-in page directly below is popped to; from anywhere else the link goes to /login.
    // The pop carries no result, so its record ends right after the blank.
    const Case cases[] = {
        {true, "/login", "pop "},
        {true, "/profile", "go /login"},
        {true, "/dashboard", "go /login"},
        {false, "", "go /login"},
    };
    // Tall enough that the link lies in view without scrolling.
    window.resize(720, 1400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        hasPageBelow = c.pageBelow;
        pathBelow = QString::fromLatin1(c.below);
        navigations.clear();
        // The row before has just clicked the same link, and without the reset this click could be
        // dropped as a quick repeat.
        quorval::TapThrottle::instance().resetForTesting();
        load("RegisterScreen.qml");
        QQuickItem* link = item("register-sign-in");
        ASSERT_TRUE(link);
        // The form's entrance (500 ms) ends first.
        QTest::qWait(600);
        // Clicks the middle of the link, worked out after the entrance has ended, since a moving
        // form would put it elsewhere.
        QTest::mouseClick(
            &window, Qt::LeftButton, {}, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
        EXPECT_EQ(navigations, QStringList {QString::fromLatin1(c.expected)});
    }
}

// After an expired session the sign-in opens with the account's name typed
// in: only the password is left, and Return signs in with both.
TEST_F(ScreenViewTest, TheSignInAfterAnExpiredSessionHasTheAccountsNameTypedIn)
{
    // The name is handed over as an initial property, the way a caller opening the form would pass
    // it.
    load("LoginScreen.qml", {{QStringLiteral("prefillIdentifier"), QString::fromLatin1(FakeCatalogue::kDemoEmail)}});
    QQuickItem* field = item("login-identifier");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QString::fromLatin1(FakeCatalogue::kDemoEmail));
    typeInto("login-password", FakeCatalogue::kDemoPassword);
    QTest::keyClick(&window, Qt::Key_Return);
    // The address is compared too, which shows that the prefilled name went out with the typed
    // password.
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return api->isLoggedIn() && api->email().value_or(QString()) == FakeCatalogue::kDemoEmail; },
        std::chrono::seconds(20)));
}

// The name the sign-in is typed in with: the account's e-mail address or
// user name, and none for a guest or nobody.
TEST_F(ScreenViewTest, TheNameToSignInAgainWithIsTheAccountsOwn)
{
    // Without a provider, and with one nobody has signed in to, the name is empty.
    EXPECT_EQ(quorval::signInNameOf(nullptr), QString());
    EXPECT_EQ(quorval::signInNameOf(api.get()), QString());
    // A guest does have a session, yet no name to sign in with, so the result stays empty.
    ASSERT_TRUE(await(api->bootstrapGuestSilently(), std::chrono::seconds(20)));
    ASSERT_TRUE(api->isGuest());
    EXPECT_EQ(quorval::signInNameOf(api.get()), QString());
    // The guest session is ended first, so the name found next can only come from the demo
    // account.
    awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }(), std::chrono::seconds(20));
    ASSERT_TRUE(loginDemo());
    EXPECT_EQ(quorval::signInNameOf(api.get()), QString::fromLatin1(FakeCatalogue::kDemoEmail));
}

} // namespace
