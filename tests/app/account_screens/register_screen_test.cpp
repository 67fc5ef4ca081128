// The registration screen's state over the real provider and the fake
// catalogue: both modes' checks and failures, the code step, the resend
// countdown, the ways out, and the two mended cases.

#include "screen_test_support.h"

#include "account/register_screen.h"

#include <QSignalSpy>

namespace {

using namespace screen_testing;
using quorval::RegisterScreen;
using quorval::SignupMode;
using quorval::VerificationCodeState;

// Drives a RegisterScreen without a view: tests set its fields, run its coroutines and then read
// its error texts, the recorded messages and navigations, and the requests that reached the fake
// backend. SetUp gives every test a screen with both consents ticked, and the form helpers fill in
// the rest. The screen's own waits run on the manual clock, so a navigation or a countdown step
// appears only after clock->advance. Tests type into the shared code state, which the screen reads
// through the pointer it was given. An answer scripted or held at the backend has to be set up
// before the call that meets it.
class RegisterScreenTest : public ScreenFixture {
protected:
    // Held by pointer so that a test can swap in a fresh screen halfway, as the table tests do for
    // their rows.
    std::unique_ptr<RegisterScreen> screen;
    // The screen gets the address of this object. Being declared after the screen, it would be
    // destroyed before it, which is why TearDown drops the screen by hand.
    VerificationCodeState code;

    void SetUp() override
    {
        // The base fixture comes first, because the callbacks in dependencies() reach into the
        // provider and the records it keeps.
        ScreenFixture::SetUp();
        screen = std::make_unique<RegisterScreen>(dependencies());
        // This link belongs to one screen object. A test that builds its own screen has to set it
        // again if it wants typed digits to reach it.
        screen->setCodeInput(&code);
        // As the user does before sending the form.
        screen->setAgeConfirmed(true);
        screen->setTermsAccepted(true);
    }
    void TearDown() override
    {
        // The screen goes while the code state, the clock and the provider it was given still
        // exist; only then is the base fixture taken down.
        screen.reset();
        ScreenFixture::TearDown();
    }
    void fillUsernameForm(const QString& name)
    {
        screen->selectMode(SignupMode::username);
        screen->setUsername(name);
        screen->setPassword(QStringLiteral("password1"));
        screen->setConfirmPassword(QStringLiteral("password1"));
        // Ticked again here although SetUp has done it, because a test may have replaced the
        // screen and a new one starts with both boxes clear.
        screen->setAgeConfirmed(true);
        screen->setTermsAccepted(true);
    }
    void fillEmailForm(const QString& email)
    {
        screen->selectMode(SignupMode::email);
        screen->setEmail(email);
        screen->setPassword(QStringLiteral("password1"));
        screen->setConfirmPassword(QStringLiteral("password1"));
        screen->setAgeConfirmed(true);
        screen->setTermsAccepted(true);
    }
    void toCodeStep(const QString& email)
    {
        fillEmailForm(email);
        // Asks for the code directly and waits for the whole exchange, so a test goes on from a
        // finished request.
        awaitVoid(screen->sendCode(), std::chrono::seconds(20));
        // A failed ASSERT leaves only this helper. The calling test carries on with the failure
        // recorded, so its later checks may fail as a consequence.
        ASSERT_TRUE(screen->codeSent());
    }
    void typeCode(const QString& digits)
    {
        // Digits of an earlier try are dropped first, so a shorter code such as "123" is not
        // completed by what stood there before.
        code.clear();
        // The whole text goes into box 0 in one input, as a paste would, with the cursor at its
        // end: "24681" arrives with position 5. The state spreads it over the boxes.
        code.boxInput(0, digits, static_cast<int>(digits.size()));
    }
    // Counts every POST to the registration address. Asking for a code, asking again and verifying
    // it use that same address, so they count here too.
    int registrations() const { return requests("POST", "/v1/auth/register"); }
};

TEST_F(RegisterScreenTest, AFreshScreenIsTheUserNameFormWithBothBoxesUnticked)
{
    // Replaces the screen from SetUp, whose consents are already ticked and would hide the initial
    // values.
    screen = std::make_unique<RegisterScreen>(dependencies());
    EXPECT_EQ(screen->mode(), SignupMode::username);
    EXPECT_EQ(screen->modeText(), QStringLiteral("_SignupMode.username"));
    EXPECT_FALSE(screen->ageConfirmed());
    EXPECT_FALSE(screen->termsAccepted());
    EXPECT_TRUE(screen->passwordHidden());
    EXPECT_TRUE(screen->confirmPasswordHidden());
    EXPECT_FALSE(screen->codeSent());
    EXPECT_EQ(screen->resendCountdown(), 0);
    EXPECT_EQ(quorval::toString(SignupMode::email), QStringLiteral("_SignupMode.email"));
}

TEST_F(RegisterScreenTest, TheGateStopsEveryBadFormBeforeARequest)
{
    // The four field errors are read from the screen, while shownError is the message handed to
    // showMessage. A missing consent has no field of its own and is reported that way.
    struct Case {
        const char* name;
        SignupMode mode;
        const char* identity;
        const char* password;
        const char* confirmation;
        bool age;
        bool terms;
        QString usernameError;
        QString emailError;
        QString passwordError;
        QString confirmError;
        QString shownError;
    };
    // The minimum length is part of the text. "seven77" has seven characters, one short of the
    // eight named in it.
    const QString shortPassword = en->passwordTooShort(8);
    // Each row breaks one rule and leaves the rest valid, so exactly one text is expected.
    // "abc1234" fails with seven characters where "abcd1234" passes with eight. The address with a
    // trailing blank is refused as typed, whereas a user name has its outer blanks cut off before
    // it is sent.
    const Case cases[] = {
        {"empty user name", SignupMode::username, "  ", "password1", "password1", true, true, en->pleaseEnterUsername(),
            {}, {}, {}, {}},
        {"seven characters", SignupMode::username, "abc1234", "password1", "password1", true, true,
            en->usernameCharacterRule(), {}, {}, {}, {}},
        {"trailing blank in the address", SignupMode::email, "new@quorval.test ", "password1", "password1", true, true,
            {}, en->signUpEnterValidEmail(), {}, {}, {}},
        {"short password", SignupMode::username, "abcd1234", "seven77", "seven77", true, true, {}, {}, shortPassword,
            {}, {}},
        {"confirmation differs", SignupMode::username, "abcd1234", "password1", "password2", true, true, {}, {}, {},
            en->signUpPasswordsDoNotMatch(), {}},
        {"age cleared", SignupMode::email, "new@quorval.test", "password1", "password1", false, true, {}, {}, {}, {},
            en->pleaseConfirmAtLeast13()},
        {"terms cleared", SignupMode::username, "abcd1234", "password1", "password1", true, false, {}, {}, {}, {},
            en->pleaseAcceptTerms()},
    };
    for (const Case& c : cases) {
        // lastShown() is empty only when nothing was recorded, so a message left by the row before
        // would fail the rows that expect none.
        shown.clear();
        // A new screen for each row keeps errors and ticks from carrying over. It needs no code
        // input, since no row gets as far as the code step.
        screen = std::make_unique<RegisterScreen>(dependencies());
        screen->selectMode(c.mode);
        if (c.mode == SignupMode::username)
            screen->setUsername(QString::fromUtf8(c.identity));
        else
            screen->setEmail(QString::fromUtf8(c.identity));
        screen->setPassword(QString::fromUtf8(c.password));
        screen->setConfirmPassword(QString::fromUtf8(c.confirmation));
        screen->setAgeConfirmed(c.age);
        screen->setTermsAccepted(c.terms);
        // Each mode has its own entry: a user name registers directly, an address first asks for a
        // code.
        if (c.mode == SignupMode::username)
            awaitVoid(screen->registerWithUsername());
        else
            awaitVoid(screen->sendCode());
        // All five texts are compared in every row, so a second error beside the expected one
        // fails as well.
        EXPECT_EQ(screen->usernameError(), c.usernameError) << c.name;
        EXPECT_EQ(screen->emailError(), c.emailError) << c.name;
        EXPECT_EQ(screen->passwordError(), c.passwordError) << c.name;
        EXPECT_EQ(screen->confirmPasswordError(), c.confirmError) << c.name;
        EXPECT_EQ(lastShown(), c.shownError) << c.name;
        EXPECT_FALSE(screen->codeSent()) << c.name;
    }
    // Counted once after the loop, which covers all rows of both modes: one request from any of
    // them makes this fail.
    EXPECT_EQ(registrations(), 0);
}

TEST_F(RegisterScreenTest, SwitchingTheModeKeepsEverything)
{
    fillUsernameForm(QStringLiteral("abcd1234"));
    // The address is set while the user name form is selected; the setters work whichever mode is
    // showing.
    screen->setEmail(QStringLiteral("kept@quorval.test"));
    screen->setReferralCode(QStringLiteral("QV1"));
    // Cleared after the helper has ticked it, so the value checked at the end is the one set here
    // and not the helper's.
    screen->setAgeConfirmed(false);
    screen->selectMode(SignupMode::email);
    screen->selectMode(SignupMode::username);
    EXPECT_EQ(screen->username(), QStringLiteral("abcd1234"));
    EXPECT_EQ(screen->email(), QStringLiteral("kept@quorval.test"));
    EXPECT_EQ(screen->referralCode(), QStringLiteral("QV1"));
    EXPECT_FALSE(screen->ageConfirmed());
}

TEST_F(RegisterScreenTest, AUserNameAccountIsMadeInOneRequestWithBlanksAsPassword)
{
    screen->setUsername(QStringLiteral(" newuser01 "));
    // Eight blanks satisfy the length rule and count as a password. They must reach the service
    // unchanged, while the blanks around the user name are removed.
    screen->setPassword(QStringLiteral("        "));
    screen->setConfirmPassword(QStringLiteral("        "));
    awaitVoid(screen->registerWithUsername(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->registrationSuccessful());
    const QList<Json> sent = bodies("POST", "/v1/auth/register");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("username", ""), "newuser01");
    EXPECT_EQ(sent.first().value("password", ""), "        ");
    // With no referral code typed, the field is left out of the request instead of being sent
    // empty.
    EXPECT_FALSE(sent.first().contains("referrer"));
    // The success message comes at once, the change of page half a second later on the manual
    // clock.
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
}

// The welcome bonus that follows an accepted registration is claimed slower
// than the guard's limit: the registration is still told as made, and a
// retry that would say "already taken" is never invited.
TEST_F(RegisterScreenTest, AnAcceptedRegistrationIsToldHoweverSlowTheBonusClaimAfterIt)
{
    // The guard's limit shrinks to a hundredth while a single attempt keeps its full time, so the
    // guard runs out long before the held bonus request would.
    timing->scale[quorval::ApiWait::guardLimit] = 0.01;
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    // The bonus request gets no answer until release(), so it stays open during the checks below.
    backend.hold("POST", QStringLiteral("/v1/bonus"));
    screen->setUsername(QStringLiteral("slowbonus01"));
    screen->setPassword(QStringLiteral("slow-bonus-1"));
    screen->setConfirmPassword(QStringLiteral("slow-bonus-1"));
    awaitVoid(screen->registerWithUsername(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->registrationSuccessful());
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
    EXPECT_EQ(requests("POST", "/v1/auth/register"), 1);
    // Shows that a bonus request really was made and held. Without this the test would also pass
    // if the claim were never sent.
    EXPECT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() >= 1; }));
    // The held request is answered and the remaining work settles before TearDown removes the
    // objects it uses.
    backend.release();
    settle();
}

TEST_F(RegisterScreenTest, UserNameFailuresAreShownByTheirText)
{
    // A row without an answer leaves the reply to the catalogue itself, which already has an
    // account of the given name.
    struct Case {
        const char* name;
        std::optional<FakeAnswer> answer;
        const char* username;
        QString shownText;
    };
    // The refusal is recognised whatever its letter case, so the text in capitals gives the same
    // localized message. A refusal of another kind is shown in the service's own words.
    const Case cases[] = {
        {"taken, as the service words it", std::nullopt, FakeCatalogue::kUsernameAccount, en->usernameAlreadyTaken()},
        {"taken, in capitals", FakeAnswer::envelope(409, "NAME ALREADY TAKEN"), "abcd1234", en->usernameAlreadyTaken()},
        {"another refusal", FakeAnswer::envelope(400, "Unknown referral code"), "abcd1234",
            QStringLiteral("Unknown referral code")},
    };
    for (const Case& c : cases) {
        shown.clear();
        if (c.answer)
            backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"), *c.answer);
        fillUsernameForm(QString::fromUtf8(c.username));
        awaitVoid(screen->registerWithUsername(), std::chrono::seconds(20));
        EXPECT_EQ(lastKind(), AccountMessageKind::error) << c.name;
        EXPECT_EQ(lastShown(), c.shownText) << c.name;
        // A refusal leaves the typed name in the form, so the user can correct it.
        EXPECT_EQ(screen->username(), QString::fromUtf8(c.username)) << c.name;
    }
    // Moves beyond the half second after which a success would navigate, so a page change merely
    // waiting for the clock would show up.
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(RegisterScreenTest, TheEmailWayMailsACodeThenVerifiesIt)
{
    toCodeStep(QStringLiteral("fresh@quorval.test"));
    // A mailed code is announced by the code step alone, without a message. Nor does the first
    // mail start the countdown, which belongs to resending.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(screen->resendCountdown(), 0);
    // The spy has to listen before the clock moves, because the first box is asked to take the
    // focus 300 ms into the step.
    QSignalSpy focus(&code, &VerificationCodeState::focusRequested);
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_EQ(focus.size(), 1);

    // Five digits are one short of a code, so the error under the boxes asks for the complete one.
    typeCode(QStringLiteral("24681"));
    awaitVoid(screen->submitCode());
    EXPECT_EQ(screen->codeError(), en->enterCompleteCode());
    // Reporting an edit removes the error at once, without waiting for the next submit.
    screen->codeEdited();
    EXPECT_EQ(screen->codeError(), QString());

    typeCode(QStringLiteral("999999"));
    awaitVoid(screen->submitCode(), std::chrono::seconds(20));
    EXPECT_EQ(screen->codeError(), en->invalidVerificationCode());
    EXPECT_EQ(lastShown(), en->invalidVerificationCode());
    // A wrong code stays in the boxes, so the user can mend a single digit.
    EXPECT_EQ(code.code(), QStringLiteral("999999"));

    typeCode(QString::fromLatin1(FakeCatalogue::kVerificationCode));
    awaitVoid(screen->submitCode(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), en->registrationSuccessful());
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
    EXPECT_TRUE(api->isLoggedIn());
}

TEST_F(RegisterScreenTest, OnlyTheServiceCanCallACodeWrong)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool codeError;
    };
    // Only a refusal that speaks of verification or of something invalid, in any letter case, puts
    // an error at the code. An unreadable answer and a failing mail service say nothing about the
    // digits, so they give a message only.
    const Case cases[] = {
        {"refused with verification", FakeAnswer::envelope(400, "VERIFICATION failed"), true},
        {"refused as invalid", FakeAnswer::envelope(400, "Code is Invalid"), true},
        {"an unreadable answer", FakeAnswer::raw(200, "not json"), false},
        {"another refusal", FakeAnswer::envelope(500, "Mail service down"), false},
    };
    toCodeStep(QStringLiteral("fresh@quorval.test"));
    for (const Case& c : cases) {
        shown.clear();
        // Clears the error of the row before. Otherwise the third row, which expects none, would
        // still see the one from the second.
        screen->codeEdited();
        backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"), c.answer);
        // The code typed is the right one in every row, so the outcome depends on the scripted
        // answer alone.
        typeCode(QString::fromLatin1(FakeCatalogue::kVerificationCode));
        awaitVoid(screen->submitCode(), std::chrono::seconds(20));
        EXPECT_EQ(!screen->codeError().isEmpty(), c.codeError) << c.name;
        EXPECT_EQ(lastKind(), AccountMessageKind::error) << c.name;
        if (!c.codeError) {
            EXPECT_NE(lastShown(), en->invalidVerificationCode()) << c.name;
        }
        EXPECT_TRUE(screen->codeSent()) << c.name;
    }
}

TEST_F(RegisterScreenTest, AnAccountMadeAtOnceSkipsTheCodeStep)
{
    // The backend answers the code request with a session of a new full
    // account (here one the catalogue knows, so the profile loads).
    const std::string token = catalogue.signIn(catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->id);
    // The token in the answer is what makes this a finished registration: the provider is signed
    // in when sendCode returns, and the screen takes the success path instead of opening the code
    // step.
    backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"),
        FakeAnswer::success(Json {{"token", token}, {"id", "77"}}, "Registration successful"));
    fillEmailForm(QStringLiteral("instant@quorval.test"));
    awaitVoid(screen->sendCode(), std::chrono::seconds(20));
    EXPECT_TRUE(api->isLoggedIn());
    EXPECT_FALSE(screen->codeSent());
    EXPECT_EQ(lastShown(), en->registrationSuccessful());
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(navigations, QStringList {QStringLiteral("go /dashboard")});
}

TEST_F(RegisterScreenTest, ResendCountsDownASuccessfulResendOnly)
{
    toCodeStep(QStringLiteral("fresh@quorval.test"));
    // The mail service fails for this one resend. The countdown must stay at 0, or the user would
    // be kept waiting for a mail that was never sent.
    backend.scriptOnce("POST", QStringLiteral("/v1/auth/register"), FakeAnswer::envelope(500, "Mail service down"));
    awaitVoid(screen->resendCode(), std::chrono::seconds(20));
    EXPECT_EQ(lastShown(), QStringLiteral("Mail service down"));
    EXPECT_EQ(screen->resendCountdown(), 0);

    // The failed resend has just gone through the throttle. The reset keeps the next call from
    // being taken for a quick second tap.
    quorval::TapThrottle::instance().resetForTesting();
    awaitVoid(screen->resendCode(), std::chrono::seconds(20));
    EXPECT_EQ(lastKind(), AccountMessageKind::info);
    EXPECT_EQ(lastShown(), en->codeResent());
    EXPECT_EQ(screen->resendCountdown(), 60);
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(screen->resendCountdown(), 59);
    // One second and then 58 more make 59, which leaves 1 of the 60.
    clock->advance(std::chrono::seconds(58));
    EXPECT_EQ(screen->resendCountdown(), 1);
    EXPECT_TRUE(screen->isResendTimerRunning());
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(screen->resendCountdown(), 0);
    // The timer outlives the zero by one tick: the 60th second brings the countdown to 0, and the
    // 61st finds it there and stops the timer.
    EXPECT_TRUE(screen->isResendTimerRunning());
    clock->advance(std::chrono::seconds(1));
    EXPECT_FALSE(screen->isResendTimerRunning());
}

TEST_F(RegisterScreenTest, BackLeavesTheCodeStepWithTheFormAsTypedAndTheCountdownRunning)
{
    toCodeStep(QStringLiteral("fresh@quorval.test"));
    // Started directly, without a resend, so the countdown stands at 60 when the step is left.
    screen->startResendCountdown();
    typeCode(QStringLiteral("123"));
    // Three digits produce an error, so there is something for leaving the step to clear.
    awaitVoid(screen->submitCode());
    QSignalSpy leave(screen.get(), &RegisterScreen::leaveCodeStepRequested);
    // Going back from the code step only emits a request. The step stays until
    // finishLeaveCodeStep() is called, which clears the code and its error but keeps the form.
    screen->goBack();
    EXPECT_EQ(leave.size(), 1);
    screen->finishLeaveCodeStep();
    EXPECT_FALSE(screen->codeSent());
    EXPECT_EQ(screen->codeError(), QString());
    EXPECT_EQ(code.code(), QString());
    EXPECT_EQ(screen->email(), QStringLiteral("fresh@quorval.test"));
    // Leaving the step does not stop the countdown: two seconds on, 60 has become 58.
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(screen->resendCountdown(), 58);
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(RegisterScreenTest, FromAPurchaseTheScreenClosesWithItsResultWhenThereIsAPageBelow)
{
    struct Case {
        bool fromPurchase;
        bool pageBelow;
        const char* back;
        const char* success;
    };
    // The screen pops only when it was opened from a purchase and has a page below, with false for
    // going back and true for an account made. If either is missing, it goes to a fixed page.
    const Case cases[] = {
        {true, true, "pop false", "pop true"},
        {true, false, "go /profile", "go /dashboard"},
        {false, true, "go /profile", "go /dashboard"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The navigation callbacks read this flag when they are called, so the value must hold for
        // the whole row.
        hasPageBelow = c.pageBelow;
        screen = std::make_unique<RegisterScreen>(dependencies());
        screen->setFromPurchase(c.fromPurchase);
        navigations.clear();
        screen->goBack();
        EXPECT_EQ(navigations, QStringList {QString::fromLatin1(c.back)}) << n;
        navigations.clear();
        // The counter gives each row its own name, buyer0abc and so on, because a name registered
        // by an earlier row would be refused as taken.
        fillUsernameForm(QStringLiteral("buyer%1abc").arg(n++));
        awaitVoid(screen->registerWithUsername(), std::chrono::seconds(20));
        clock->advance(std::chrono::milliseconds(500));
        EXPECT_EQ(navigations, QStringList {QString::fromLatin1(c.success)}) << n;
        // Signs out so that the next row starts without a session. The lambda lives until the end
        // of this expression, which keeps its captured pointer valid while the coroutine runs.
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }());
    }
}

TEST_F(RegisterScreenTest, AScreenClosedDuringTheCallDoesNothing)
{
    fillUsernameForm(QStringLiteral("closedearly1"));
    // The task starts running at the call and is not awaited yet, so the screen is disposed while
    // the registration is still under way.
    auto running = screen->registerWithUsername();
    // Disposes of the screen without destroying it, since the running coroutine still uses the
    // object when its answer arrives.
    screen->dispose();
    awaitVoid(std::move(running), std::chrono::seconds(20));
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(navigations.isEmpty());
}

TEST_F(RegisterScreenTest, TwoQuickTapsSendOneRegistration)
{
    // The name is already taken, so the one request that gets through ends in an error message,
    // which the wait below looks for.
    fillUsernameForm(QString::fromLatin1(FakeCatalogue::kUsernameAccount));
    // Taps pass through the throttle, unlike the direct calls to registerWithUsername() elsewhere.
    // The second follows at once and is dropped.
    screen->tapSubmit();
    screen->tapSubmit();
    ASSERT_TRUE(testing_support::waitUntil([this] { return !shown.empty(); }, std::chrono::seconds(20)));
    // Lets outstanding work finish before counting, so a late second request would be seen.
    settle();
    EXPECT_EQ(registrations(), 1);
}

TEST_F(RegisterScreenTest, WithoutAProviderSubmitAndVerifySayUnavailableAndResendIsSilent)
{
    // From here on findApi returns null, which is how the screen meets a missing provider.
    withProvider = false;
    screen = std::make_unique<RegisterScreen>(dependencies());
    screen->setCodeInput(&code);
    fillUsernameForm(QStringLiteral("abcd1234"));
    awaitVoid(screen->registerWithUsername());
    EXPECT_EQ(lastShown(), en->serviceUnavailable());
    shown.clear();
    awaitVoid(screen->verifyAndRegister(QStringLiteral("123456")));
    EXPECT_EQ(lastShown(), en->serviceUnavailable());
    shown.clear();
    // Resending without a provider ends quietly, while submitting and verifying each tell the user
    // that the service is unavailable.
    awaitVoid(screen->resendCode());
    EXPECT_TRUE(shown.empty());
    // With no provider to ask, the bonus length reads -1, which keeps it apart from a bonus of 0
    // days.
    EXPECT_EQ(screen->referrerBonusDays(), -1);
}

} // namespace
