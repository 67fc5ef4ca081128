// The sign-in screen's state over the real provider and the fake
// catalogue: the field checks, sign-in, the two reset steps, the way back,
// the throttle and a screen closed during a call.

#include "screen_test_support.h"

#include "account/login_screen.h"

#include <QSignalSpy>

namespace {

using namespace screen_testing;
using quorval::LoginScreen;
using quorval::VerificationCodeState;

// These tests drive a LoginScreen the way its view would: they set its fields, run one of its
// coroutines to the end, then read what came out. The outcome shows in the screen's own getters,
// in the messages collected in `shown`, in the routes collected in `navigations` and in the
// requests the fake backend recorded. Those records pile up within a test, so a test that runs
// several cases clears them or counts over the whole run. Delays run on a clock that the test
// advances by hand, while network answers come through the event loop and are waited for.
class LoginScreenTest : public ScreenFixture {
protected:
    std::unique_ptr<LoginScreen> screen;
    // The screen gets a plain pointer to this through setCodeInput. As the later member it is
    // destroyed before `screen`, so TearDown has to drop the screen first, or the screen would
    // outlive the object it points to.
    VerificationCodeState code;

    void SetUp() override
    {
        // The base goes first, because dependencies() hands out what the base fixture has set up.
        ScreenFixture::SetUp();
        screen = std::make_unique<LoginScreen>(dependencies());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the screen was built from the base fixture's dependencies, so it
        // goes before they do.
        screen.reset();
        ScreenFixture::TearDown();
    }
    // Calls submitLogin directly instead of tapSignIn, so cases can follow one another without a
    // pause between taps. It returns when the coroutine has finished, with 20 seconds as the
    // limit.
    void submit() { awaitVoid(screen->submitLogin(), std::chrono::seconds(20)); }
    void openResetWith(const QString& email, const QString& password, const QString& confirmation)
    {
        // Opening comes before the setters because openReset fills the reset address from the
        // identifier; called last, it could replace the address given here.
        screen->openReset();
        screen->setResetEmail(email);
        screen->setNewPassword(password);
        screen->setConfirmPassword(confirmation);
    }
    void typeCode(const QString& digits)
    {
        // Digits from an earlier attempt are cleared first, so a shorter code leaves none of them
        // behind. The whole string then goes in at box 0 and spreads over the boxes: after
        // "111111", code() reads all six digits.
        code.clear();
        code.boxInput(0, digits, static_cast<int>(digits.size()));
    }
};

TEST_F(LoginScreenTest, FieldChecksStopTheSignInBeforeAnyRequest)
{
    struct Case {
        const char* identifier;
        const char* password;
        QString identifierError;
        QString passwordError;
    };
    // The rows mark the edges of the identifier check. Seven letters ("abcdefg") are refused and
    // eight ("abcdefgh") pass; "abc_defgh" is long enough but fails for its underscore, and an
    // address needs more than "someone@quorval". The last row expects both errors at once, so a
    // bad identifier does not hide a missing password.
    const Case cases[] = {
        {"", "secret", en->pleaseEnterEmailOrUsername(), {}},
        {"   ", "secret", en->pleaseEnterEmailOrUsername(), {}},
        {"abcdefg", "secret", en->enterValidEmailOrUsername(), {}},
        {"abc_defgh", "secret", en->enterValidEmailOrUsername(), {}},
        {"someone@quorval", "secret", en->enterValidEmailOrUsername(), {}},
        {"abcdefgh", "", {}, en->enterYourPassword()},
        {"", "", en->pleaseEnterEmailOrUsername(), en->enterYourPassword()},
    };
    // One screen serves all rows, so an error must also go away again: "abcdefgh" expects no
    // identifier error right after a row that set one.
    for (const Case& c : cases) {
        screen->setIdentifier(QString::fromUtf8(c.identifier));
        screen->setPassword(QString::fromUtf8(c.password));
        submit();
        EXPECT_EQ(screen->identifierError(), c.identifierError) << c.identifier;
        EXPECT_EQ(screen->passwordError(), c.passwordError) << c.identifier;
    }
    // Counted after the loop, so this covers all the rows together. The errors belong to the
    // fields, and no message is shown besides.
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(LoginScreenTest, SignsInTrimmedWithThePasswordAsTypedThenGoesToTheDashboardAfterHalfASecond)
{
    struct Case {
        QString identifier;
        QString password;
        const char* key;
        const char* sent;
    };
    // An address is sent under "email" and a user name under "username". The blanks and the tab
    // around the identifiers must be gone in the request, while the password is compared exactly
    // as it was set.
    const Case cases[] = {
        {QStringLiteral("  demo@quorval.test "), QString::fromLatin1(FakeCatalogue::kDemoPassword), "email",
            FakeCatalogue::kDemoEmail},
        {QStringLiteral(" mika2026\t"), QString::fromLatin1(FakeCatalogue::kUsernamePassword), "username",
            FakeCatalogue::kUsernameAccount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        // The checks below expect exactly one request and one navigation, so what the previous
        // case left is dropped first.
        backend.clearRequests();
        navigations.clear();
        shown.clear();
        screen = std::make_unique<LoginScreen>(dependencies());
        screen->setIdentifier(c.identifier);
        screen->setPassword(c.password);
        submit();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(lastKind(), AccountMessageKind::success);
        EXPECT_EQ(lastShown(), en->welcomeBack());
        const QList<Json> sent = bodies("POST", "/v1/auth/login");
        ASSERT_EQ(sent.size(), 1);
        // A missing key reads as "", so a name sent under the wrong key fails here as a mismatch.
        EXPECT_EQ(sent.first().value(c.key, ""), c.sent);
        EXPECT_EQ(sent.first().value("password", ""), c.password.toStdString());
        // Signed in, the form keeps no password; the identifier stays.
        EXPECT_EQ(screen->password(), QString());
        EXPECT_FALSE(screen->identifier().isEmpty());
        EXPECT_TRUE(navigations.isEmpty());
        // The two advances pin the delay from both sides: nothing at 499 ms, the dashboard at 500
        // ms. The welcome has been shown before that, as checked above.
        clock->advance(std::chrono::milliseconds(499));
        EXPECT_TRUE(navigations.isEmpty());
        clock->advance(std::chrono::milliseconds(1));
        EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
        // Signs out so that the next case starts without a session. The captured `this` lives in
        // the lambda object and not in the coroutine's frame; the temporary lambda lasts until the
        // full expression ends, so the task must be awaited within this same statement.
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }());
    }
}

// The membership that follows an accepted sign-in is slower than the
// guard's limit: the sign-in is still welcomed and goes to the dashboard.
TEST_F(LoginScreenTest, AnAcceptedSignInIsWelcomedHoweverSlowTheMembershipAfterIt)
{
    // The guard's limit shrinks to a hundredth while a single attempt keeps its full time. If the
    // guard still covered the membership request, it would run out long before that request did
    // and the sign-in would count as failed.
    timing->scale[quorval::ApiWait::guardLimit] = 0.01;
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    backend.hold("GET", QStringLiteral("/v1/member"));
    screen->setIdentifier(QString::fromLatin1(FakeCatalogue::kDemoEmail));
    screen->setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    // This must return although the membership answer is still held back; the welcome and the
    // navigation below are both checked before the release.
    submit();
    EXPECT_EQ(lastKind(), AccountMessageKind::success);
    EXPECT_EQ(lastShown(), en->welcomeBack());
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
    // Shows that the membership request really went out and is waiting. Without this the test
    // would also pass if the request had not been made at all.
    EXPECT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() >= 1; }));
    // The held answer is let go and worked through before the fixture is torn down.
    backend.release();
    settle();
}

TEST_F(LoginScreenTest, ARefusedSignInShowsTheServiceTextAndKeepsTheForm)
{
    screen->setIdentifier(QString::fromLatin1(FakeCatalogue::kDemoEmail));
    screen->setPassword(QStringLiteral("not the password"));
    submit();
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    // The message must be the provider's own error text. Two empty strings would also be equal,
    // hence the separate check that it is not empty.
    EXPECT_EQ(lastShown(), api->lastError());
    EXPECT_FALSE(lastShown().isEmpty());
    EXPECT_EQ(screen->identifier(), QString::fromLatin1(FakeCatalogue::kDemoEmail));
    EXPECT_EQ(screen->password(), QStringLiteral("not the password"));
    // One second is well past the 500 ms after which an accepted sign-in navigates, so a
    // navigation wrongly scheduled by the refusal would show up.
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(LoginScreenTest, TwoQuickTapsSendOneSignIn)
{
    screen->setIdentifier(QString::fromLatin1(FakeCatalogue::kDemoEmail));
    screen->setPassword(QStringLiteral("not the password"));
    // Both taps land before the event loop runs again, so the second one comes while nothing has
    // been answered yet.
    screen->tapSignIn();
    screen->tapSignIn();
    ASSERT_TRUE(testing_support::waitUntil([this] { return !shown.empty(); }, std::chrono::seconds(20)));
    // The first message may arrive before a second request would. Settling gives such a request
    // time to reach the backend before the count is taken.
    settle();
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 1);
}

// Back while the answer is on its way: the page is gone and stays where
// the user went, but a sign-in that went through is told on the page they
// are on, since it still holds; a refusal says nothing there.
TEST_F(LoginScreenTest, AnAnswerAfterTheScreenClosedNavigatesNowhereAndTellsOfASignIn)
{
    struct Case {
        const char* password;
        bool signedIn;
    };
    const Case cases[] = {{FakeCatalogue::kDemoPassword, true}, {"wrong-password", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        shown.clear();
        navigations.clear();
        screen = std::make_unique<LoginScreen>(dependencies());
        screen->setIdentifier(QString::fromLatin1(FakeCatalogue::kDemoEmail));
        screen->setPassword(QString::fromLatin1(c.password));
        // The task is kept instead of awaited: the coroutine runs up to its first wait and is then
        // left hanging while the screen goes away beneath it.
        auto running = screen->submitLogin();
        screen->dispose();
        EXPECT_EQ(screen->password(), QString()) << "a closed screen keeps no password";
        // The view takes its state with it.
        screen.reset();
        // The coroutine finishes after its LoginScreen has been destroyed, so whatever runs after
        // its wait must not touch the screen's members.
        awaitVoid(std::move(running), std::chrono::seconds(20));
        // Passes the 500 ms delay, so a navigation scheduled in spite of the closed screen would
        // be seen.
        clock->advance(std::chrono::seconds(1));
        EXPECT_TRUE(navigations.isEmpty());
        EXPECT_EQ(api->isLoggedIn(), c.signedIn);
        if (c.signedIn) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front().kind, AccountMessageKind::success);
            EXPECT_EQ(shown.front().text, en->welcomeBack());
        } else {
            EXPECT_TRUE(shown.empty());
        }
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }());
        screen = std::make_unique<LoginScreen>(dependencies());
    }
}

TEST_F(LoginScreenTest, WithoutAProviderEveryActionSaysTheServiceIsUnavailable)
{
    // Set after SetUp has already built the screen, so the test relies on the provider being
    // looked up when an action runs and not when the screen is made. All the field values below
    // pass their checks, which leaves the missing provider as the reason for each error.
    withProvider = false;
    screen->setIdentifier(QStringLiteral("abcdefgh"));
    screen->setPassword(QStringLiteral("whatever"));
    submit();
    openResetWith(QStringLiteral("someone@quorval.test"), QStringLiteral("longenough"), QStringLiteral("longenough"));
    awaitVoid(screen->sendResetCode());
    screen->setCodeInput(&code);
    typeCode(QStringLiteral("123456"));
    awaitVoid(screen->confirmReset());
    // The user name also brought the reset's information first.
    std::vector<QString> errors;
    for (const Shown& s : shown)
        if (s.kind == AccountMessageKind::error)
            errors.push_back(s.text);
    // One error for each of the three actions: the sign-in, the code request and the confirmation.
    // The messages are filtered by kind because opening the reset with a user name adds an
    // information message.
    EXPECT_EQ(errors, std::vector<QString>(3, en->serviceUnavailable()));
}

TEST_F(LoginScreenTest, TheForgotPasswordLinkTakesAnAddressAndTurnsAwayAUserName)
{
    struct Case {
        const char* identifier;
        const char* resetEmail;
        bool informs;
    };
    // A user name still opens the reset form, but with an empty address and a notice. Other text
    // is carried over trimmed, even when it is no valid address ("not valid@"); judging it is left
    // to the form's own check. An empty identifier gives no notice.
    const Case cases[] = {
        {"mika2026", "", true},
        {"  demo@quorval.test ", "demo@quorval.test", false},
        {"", "", false},
        {"not valid@", "not valid@", false},
    };
    for (const Case& c : cases) {
        shown.clear();
        screen = std::make_unique<LoginScreen>(dependencies());
        // The spy is attached before openReset, and to this case's own screen, so the count of one
        // stands for this opening alone.
        QSignalSpy entered(screen.get(), &LoginScreen::resetEntered);
        screen->setIdentifier(QString::fromUtf8(c.identifier));
        screen->openReset();
        EXPECT_TRUE(screen->resetMode()) << c.identifier;
        EXPECT_EQ(screen->resetEmail(), QString::fromUtf8(c.resetEmail)) << c.identifier;
        EXPECT_EQ(shown.size(), c.informs ? 1u : 0u) << c.identifier;
        if (c.informs) {
            EXPECT_EQ(lastKind(), AccountMessageKind::info);
            EXPECT_EQ(lastShown(), en->usernameAccountNoPasswordReset());
        }
        EXPECT_EQ(entered.size(), 1);
    }
}

TEST_F(LoginScreenTest, TheResetRequestIsCheckedInOrder)
{
    struct Case {
        const char* email;
        const char* password;
        const char* confirmation;
        QString fieldError;
        QString shownError;
    };
    // The rows follow the order of the checks: the address, then whether the passwords match, then
    // their length. "short" and "shorter" break both password rules and must report the mismatch;
    // "seven77" matches itself and fails on its seven characters. Unlike the sign-in identifier,
    // the reset address is not trimmed, so a trailing blank makes it invalid. Address errors go to
    // the field, password errors to a message.
    const Case cases[] = {
        {"", "longenough", "longenough", en->pleaseEnterYourEmail(), {}},
        {"mika2026", "longenough", "longenough", en->usernameAccountNoPasswordReset(), {}},
        {"demo@quorval.test ", "longenough", "longenough", en->resetEnterValidEmail(), {}},
        {"demo@quorval.test", "short", "shorter", {}, en->resetPasswordsDoNotMatch()},
        {"demo@quorval.test", "seven77", "seven77", {}, en->passwordMinLength()},
    };
    for (const Case& c : cases) {
        shown.clear();
        openResetWith(QString::fromUtf8(c.email), QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation));
        awaitVoid(screen->sendResetCode());
        EXPECT_EQ(screen->resetEmailError(), c.fieldError) << c.email << c.password;
        EXPECT_EQ(lastShown(), c.shownError) << c.email << c.password;
        EXPECT_EQ(screen->resetStep(), 0);
    }
    EXPECT_EQ(requests("POST", "/v1/auth/reset"), 0);

    // The service's refusal comes back as its own text.
    shown.clear();
    // These values pass all the local checks, so the refusal has to come from the service; the
    // form stays on its request step.
    openResetWith(QStringLiteral("nobody@quorval.test"), QStringLiteral("longenough"), QStringLiteral("longenough"));
    awaitVoid(screen->sendResetCode());
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_FALSE(lastShown().isEmpty());
    EXPECT_EQ(screen->resetStep(), 0);
}

TEST_F(LoginScreenTest, BothResetStepsThenTheDashboardSignedIn)
{
    openResetWith(
        QString::fromLatin1(FakeCatalogue::kDemoEmail), QStringLiteral("a new secret"), QStringLiteral("a new secret"));
    awaitVoid(screen->sendResetCode());
    EXPECT_EQ(lastShown(), en->verificationCodeSent());
    ASSERT_EQ(screen->resetStep(), 1);

    screen->setCodeInput(&code);
    // Five digits are turned away by the screen itself, with its own text and no need of the
    // service's answer.
    typeCode(QStringLiteral("12345"));
    shown.clear();
    awaitVoid(screen->confirmReset());
    EXPECT_EQ(lastShown(), en->enterSixDigitCode());

    typeCode(QStringLiteral("111111"));
    awaitVoid(screen->confirmReset(), std::chrono::seconds(20));
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_EQ(screen->resetStep(), 1);
    // A wrong code keeps its digits and the step, so the user can correct it instead of starting
    // again.
    EXPECT_EQ(code.code(), QStringLiteral("111111"));
    EXPECT_TRUE(navigations.isEmpty());

    typeCode(QString::fromLatin1(FakeCatalogue::kVerificationCode));
    awaitVoid(screen->confirmReset(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->passwordResetSuccessfully());
    // The clock is not advanced here: after a reset the dashboard follows at once, unlike the half
    // second after a plain sign-in.
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
    EXPECT_TRUE(api->isLoggedIn());
}

// The reset spends its code: after an attempt whose answer was lost it is
// not sent again (a repeat would be refused as a wrong code), and the
// screen says that the outcome is not known.
TEST_F(LoginScreenTest, AResetWhoseAnswerIsLostIsNotSentAgainAndItsOutcomeIsUnknown)
{
    openResetWith(
        QString::fromLatin1(FakeCatalogue::kDemoEmail), QStringLiteral("a new secret"), QStringLiteral("a new secret"));
    awaitVoid(screen->sendResetCode());
    ASSERT_EQ(screen->resetStep(), 1);
    screen->setCodeInput(&code);
    typeCode(QString::fromLatin1(FakeCatalogue::kVerificationCode));
    // Both reset steps post to the same path. The code request is wiped from the record so that
    // the count below covers the confirmation alone, and the lost answer is scripted after it for
    // the same reason.
    backend.clearRequests();
    backend.scriptOnce("POST", QStringLiteral("/v1/auth/reset"), fakes::FakeAnswer::answerLost());
    shown.clear();
    awaitVoid(screen->confirmReset(), std::chrono::seconds(20));
    // The lost answer is scripted for one request only, so a repeat would be answered normally and
    // show up here as a second request.
    EXPECT_EQ(backend.requestCount("POST", QStringLiteral("/v1/auth/reset")), 1);
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_EQ(lastShown(), en->requestOutcomeUnknown());
    EXPECT_EQ(screen->resetStep(), 1);
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(LoginScreenTest, BackStepsOutOneViewAtATime)
{
    screen->goBack();
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /profile")});
    // Cleared so that the last check of the test can prove that stepping back within the reset
    // form navigates nowhere.
    navigations.clear();

    openResetWith(QStringLiteral("demo@quorval.test"), QStringLiteral("a new secret"), QStringLiteral("a new secret"));
    awaitVoid(screen->sendResetCode());
    ASSERT_EQ(screen->resetStep(), 1);
    screen->setCodeInput(&code);
    typeCode(QStringLiteral("12"));

    // The first step back goes from the code to the request step and keeps what was typed there.
    screen->goBack();
    EXPECT_EQ(screen->resetStep(), 0);
    EXPECT_TRUE(screen->resetMode());
    EXPECT_EQ(screen->resetEmail(), QStringLiteral("demo@quorval.test"));
    EXPECT_EQ(screen->newPassword(), QStringLiteral("a new secret"));

    QSignalSpy exit(screen.get(), &LoginScreen::resetExitRequested);
    QSignalSpy cleared(screen.get(), &LoginScreen::resetFieldsCleared);
    // From the request step, going back merely asks for the exit. The form stays in reset mode
    // until the view calls finishResetExit, and that call is what empties the fields.
    screen->goBack();
    EXPECT_EQ(exit.size(), 1);
    EXPECT_TRUE(screen->resetMode());
    screen->finishResetExit();
    EXPECT_FALSE(screen->resetMode());
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(screen->resetEmail(), QString());
    EXPECT_EQ(screen->newPassword(), QString());
    EXPECT_EQ(screen->confirmPassword(), QString());
    EXPECT_EQ(code.code(), QString());
    EXPECT_TRUE(navigations.isEmpty());
}

// The user backs out of the reset form while its code is being sent; the
// answer comes after that, at one of three points. It belongs to a form
// that is gone: it shows nothing, and the reset form, open or opened
// again, stays on its request step.
TEST_F(LoginScreenTest, ACodeAnswerAfterBackingOutOfTheResetFormChangesNothing)
{
    enum class Answered { duringTheExit, afterTheExit, afterReopening };
    const struct {
        const char* name;
        Answered when;
    } cases[] = {
        {"during the exit", Answered::duringTheExit},
        {"after the exit", Answered::afterTheExit},
        {"after reopening", Answered::afterReopening},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        screen = std::make_unique<LoginScreen>(dependencies());
        openResetWith(QString::fromLatin1(FakeCatalogue::kDemoEmail), QStringLiteral("a new secret"),
            QStringLiteral("a new secret"));
        backend.hold("POST", QStringLiteral("/v1/auth/reset"));
        auto sending = screen->sendResetCode();
        // Waits until the request has reached the backend, so that backing out happens with the
        // code truly on its way.
        ASSERT_TRUE(testing_support::waitUntil([this] { return backend.heldCount() == 1; }, std::chrono::seconds(20)));

        // Lets the held answer go and waits until the coroutine has ended, so the checks below see
        // its full effect. A failed ASSERT in here leaves just the lambda, and the case goes on.
        const auto answer = [&] {
            backend.release();
            ASSERT_TRUE(testing_support::waitUntil([&] { return sending.isReady(); }, std::chrono::seconds(20)));
        };
        screen->goBack();
        if (c.when == Answered::duringTheExit)
            answer();
        screen->finishResetExit();
        // In this case the form is in reset mode again when the old answer arrives. Looking at the
        // mode alone would take the answer for the new form's and open its code step, so the
        // request has to be tied to the opening it came from.
        if (c.when == Answered::afterReopening)
            screen->openReset();
        if (c.when != Answered::duringTheExit)
            answer();

        EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
        EXPECT_EQ(screen->resetStep(), 0);
        EXPECT_EQ(screen->resetMode(), c.when == Answered::afterReopening);
        // A step wrongly changed while the form was closed would come to light at the next
        // opening.
        screen->openReset();
        EXPECT_EQ(screen->resetStep(), 0);
    }
}

// Taps that land while the code request is on its way or while the form's
// exit still plays: the address sent is the one the code step names and
// verifies, and a form being left opens no code step.
TEST_F(LoginScreenTest, TheCodeStepKeepsTheAddressItWasSentToAndALeavingFormSendsNothing)
{
    const QString demo = QString::fromLatin1(FakeCatalogue::kDemoEmail);
    {
        SCOPED_TRACE("address edited while the request runs");
        openResetWith(demo, QStringLiteral("a new secret"), QStringLiteral("a new secret"));
        backend.hold("POST", QStringLiteral("/v1/auth/reset"));
        auto sending = screen->sendResetCode();
        ASSERT_TRUE(testing_support::waitUntil([this] { return backend.heldCount() == 1; }, std::chrono::seconds(20)));
        EXPECT_TRUE(screen->resetCodeSending());
        // While the code request runs, the setter leaves the address as it is; once the answer is
        // in, the same setter works again, as the end of this block shows.
        screen->setResetEmail(QStringLiteral("someone.else@quorval.test"));
        EXPECT_EQ(screen->resetEmail(), demo);
        backend.release();
        ASSERT_TRUE(testing_support::waitUntil([&] { return sending.isReady(); }, std::chrono::seconds(20)));
        EXPECT_FALSE(screen->resetCodeSending());
        EXPECT_EQ(screen->resetStep(), 1);
        EXPECT_EQ(screen->resetEmail(), demo);
        screen->setResetEmail(QStringLiteral("later@quorval.test"));
        EXPECT_EQ(screen->resetEmail(), QStringLiteral("later@quorval.test"));
    }
    {
        SCOPED_TRACE("send pressed during the exit");
        shown.clear();
        screen = std::make_unique<LoginScreen>(dependencies());
        openResetWith(demo, QStringLiteral("a new secret"), QStringLiteral("a new secret"));
        screen->goBack();
        // Without this the throttle might swallow the tap, and the test would pass without having
        // tried the leaving form.
        quorval::TapThrottle::instance().resetForTesting();
        // The block above has already posted to this path, so the check compares against a
        // starting count and not against zero.
        const int before = backend.requestCount("POST", QStringLiteral("/v1/auth/reset"));
        screen->tapResetAction();
        // A tap returns no task to wait for, so the event loop runs for a while to let a request
        // go out, once during the exit and once more after it.
        testing_support::spin(std::chrono::milliseconds(300));
        screen->finishResetExit();
        testing_support::spin(std::chrono::milliseconds(300));
        EXPECT_EQ(backend.requestCount("POST", QStringLiteral("/v1/auth/reset")), before);
        EXPECT_FALSE(screen->resetMode());
        EXPECT_EQ(screen->resetStep(), 0);
        EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
    }
}

} // namespace

// Without a known endpoint the sign-in first looks for the backend, and
// says so from the press; busy meanwhile, and a second press sends nothing.
TEST_F(LoginScreenTest, ASignInWithoutAnEndpointSaysItIsConnectingFromThePress)
{
    quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
    screen->setIdentifier(QString::fromLatin1(FakeCatalogue::kDemoEmail));
    screen->setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
    auto running = screen->submitLogin();
    // Checked before the event loop has run again: the message must come from the part of
    // submitLogin that runs before its first wait.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().kind, AccountMessageKind::info);
    EXPECT_EQ(shown.front().text, en->connectingToServerPleaseWait());
    EXPECT_TRUE(api->isLoading());
    // The limit is longer than for the other sign-ins because the search for a backend has to run
    // its course first.
    awaitVoid(std::move(running), std::chrono::seconds(60));
    // The credentials are the valid demo ones, so the count of zero comes from the missing
    // endpoint and not from a field check.
    EXPECT_EQ(requests("POST", "/v1/auth/login"), 0);
}
