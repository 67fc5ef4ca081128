/*
 * Runs sign-up in two modes over one form: a username account is registered directly, while an
 * e-mail account is first sent a code and registered once that code is entered. tapSubmit,
 * tapVerify and completeCode guard the way in and start coroutines that wait on the provider and
 * drop the result if the page has gone. codeSent_ tells which of the two steps is active, and both
 * modes end in runSuccessSteps. Timers drive the focus, the resend countdown and the delayed
 * leave, and dispose releases them.
 */
#include "account/register_screen.h"

#include "api/client_failure.h"
#include "core/services/tap_throttle.h"
#include "ui/forms/form_rules.h"

#include <cmath>

namespace quorval {

namespace {

// The bonus the referral field's hint names.
constexpr const char* kReferrerBonusName = "refer_bonus";
// ApiService's registration reports its own exception with this prefix:
// the client's failure, like the request core's and the guard's texts.
constexpr QLatin1String kRegistrationExceptionPrefix("Registration error: ");

// Tells failures made on this side from the server's answers, so that verifyAndRegister does not
// blame the code for them. The prefix must stand at the very start and match in case; any other
// text is judged by isClientMadeFailureText.
bool isClientMadeText(const QString& text)
{
    return text.startsWith(kRegistrationExceptionPrefix) || isClientMadeFailureText(text.toStdString());
}

} // namespace

QString toString(SignupMode mode)
{
    return mode == SignupMode::email ? QStringLiteral("_SignupMode.email") : QStringLiteral("_SignupMode.username");
}

RegisterScreen::RegisterScreen(QObject* parent)
    : RegisterScreen(defaultDependencies(), parent)
{
}

RegisterScreen::RegisterScreen(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
{
    followProvider();
}

RegisterScreen::~RegisterScreen()
{
    dispose();
}

void RegisterScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    followProvider();
    Q_EMIT viewChanged();
}

// Called on construction and again when the view is set, so a provider that becomes available in
// between is still followed. The signal goes out only when follow returns true.
void RegisterScreen::followProvider()
{
    if (page_.follow(api(), &ApiProvider::changed, this, &RegisterScreen::providerChanged))
        Q_EMIT providerChanged();
}

void RegisterScreen::setCodeInput(VerificationCodeState* input)
{
    if (codeInput_ == input)
        return;
    codeInput_ = input;
    Q_EMIT viewChanged();
}

void RegisterScreen::setFromPurchase(bool value)
{
    if (fromPurchase_ == value)
        return;
    fromPurchase_ = value;
    Q_EMIT stateChanged();
}

void RegisterScreen::selectMode(SignupMode mode)
{
    if (!page_.mounted() || mode == mode_)
        return;
    Q_EMIT selectionFeedbackRequested();
    mode_ = mode;
    Q_EMIT stateChanged();
    // Properties that notify through providerChanged are read again too, although the provider
    // itself has not changed.
    Q_EMIT providerChanged();
}

// Makes one setter per text field: the pair Email, email_ yields setEmail, which stores the text
// as typed and signals only a real change. Typing does not clear a field's error; that stands
// until validateForm runs again.
#define QUORVAL_FIELD_SETTER(Name, member)                                                                             \
    void RegisterScreen::set##Name(const QString& text)                                                                \
    {                                                                                                                  \
        if (member == text)                                                                                            \
            return;                                                                                                    \
        member = text;                                                                                                 \
        Q_EMIT fieldsChanged();                                                                                        \
    }
QUORVAL_FIELD_SETTER(Username, username_)
QUORVAL_FIELD_SETTER(Email, email_)
QUORVAL_FIELD_SETTER(Password, password_)
QUORVAL_FIELD_SETTER(ConfirmPassword, confirmPassword_)
QUORVAL_FIELD_SETTER(ReferralCode, referralCode_)
#undef QUORVAL_FIELD_SETTER

void RegisterScreen::setAgeConfirmed(bool value)
{
    if (ageConfirmed_ == value)
        return;
    Q_EMIT selectionFeedbackRequested();
    ageConfirmed_ = value;
    Q_EMIT stateChanged();
}

void RegisterScreen::setTermsAccepted(bool value)
{
    if (termsAccepted_ == value)
        return;
    Q_EMIT selectionFeedbackRequested();
    termsAccepted_ = value;
    Q_EMIT stateChanged();
}

bool RegisterScreen::isLoading() const
{
    const ApiProvider* provider = api();
    return provider && provider->isLoading();
}

// Returns the whole days of the first bonus with the wanted name, or -1 when there is none to
// show. Fractions are cut towards zero, so 7.9 gives 7. Entries of another shape or name are
// skipped, but a matching entry without a numeric "days" ends the search with -1, and later
// entries are not tried.
qint64 RegisterScreen::referrerBonusDays() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return -1;
    for (const ApiProvider::Json& bonus : provider->bonuses()) {
        if (!bonus.is_object())
            continue;
        const auto name = bonus.find("name");
        if (name == bonus.end() || !name->is_string() || name->get<std::string>() != kReferrerBonusName)
            continue;
        const auto days = bonus.find("days");
        if (days == bonus.end() || !days->is_number())
            return -1;
        const double value = days->get<double>();
        return std::isfinite(value) ? static_cast<qint64>(std::trunc(value)) : -1;
    }
    return -1;
}

// A blank field becomes nullopt, so the account is requested without a referrer and not with an
// empty one.
std::optional<QString> RegisterScreen::trimmedReferrer() const
{
    const QString trimmed = referralCode_.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

bool RegisterScreen::validateForm()
{
    AppLocalizations& t = texts();
    // Both errors are reset whatever the mode, so a switch from e-mail to username leaves no old
    // error on the field that is no longer checked.
    usernameError_.reset();
    emailError_.reset();
    if (mode_ == SignupMode::username) {
        if (username_.trimmed().isEmpty())
            usernameError_ = t.pleaseEnterUsername();
        else if (!isValidUsername(username_))
            usernameError_ = t.usernameCharacterRule();
    } else if (email_.isEmpty() || !isValidEmail(email_)) {
        // As typed: a trailing blank fails.
        emailError_ = t.signUpEnterValidEmail();
    }
    passwordError_.reset();
    // QString::size counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two. Blanks count as well, since the password is not trimmed.
    if (password_.size() < minimumPasswordLength)
        passwordError_ = t.passwordTooShort(minimumPasswordLength);
    confirmPasswordError_.reset();
    // Two empty fields are equal, so the empty one has to be caught on its own.
    if (confirmPassword_.isEmpty() || confirmPassword_ != password_)
        confirmPasswordError_ = t.signUpPasswordsDoNotMatch();
    Q_EMIT stateChanged();
    // Field errors are gathered together and shown at once, but the two confirmations are asked
    // about only when the fields pass, one message at a time.
    if (usernameError_ || emailError_ || passwordError_ || confirmPasswordError_)
        return false;
    if (!ageConfirmed_) {
        show(AccountMessageKind::error, t.pleaseConfirmAtLeast13());
        return false;
    }
    if (!termsAccepted_) {
        show(AccountMessageKind::error, t.pleaseAcceptTerms());
        return false;
    }
    return true;
}

void RegisterScreen::tapSubmit()
{
    if (!page_.mounted() || codeSent_ || submitBusy())
        return;
    // Comes after the state tests, so a tap they refuse does not reach the throttle.
    if (!tapThrottle(tap_keys::registerContinueButton))
        return;
    if (mode_ == SignupMode::username) {
        auto running = registerWithUsername();
        Q_UNUSED(running);
    } else {
        auto running = sendCode();
        Q_UNUSED(running);
    }
}

void RegisterScreen::tapVerify()
{
    if (!page_.mounted() || !codeSent_ || isLoading())
        return;
    if (!tapThrottle(tap_keys::verifyCodeButton))
        return;
    auto running = submitCode();
    Q_UNUSED(running);
}

// Does the work of tapVerify without the tap throttle, so the provider's loading state is what
// keeps a code from being sent twice.
void RegisterScreen::completeCode()
{
    if (!page_.mounted() || !codeSent_)
        return;
    // A second completion while the code is on its way sends nothing.
    if (ApiProvider* provider = api(); provider && provider->isLoading())
        return;
    auto running = submitCode();
    Q_UNUSED(running);
}

void RegisterScreen::codeEdited()
{
    // Without a standing error nothing is emitted, so ordinary typing does not refresh the view.
    if (codeError_.isEmpty())
        return;
    codeError_.clear();
    Q_EMIT stateChanged();
}

QCoro::Task<> RegisterScreen::registerWithUsername()
{
    const AnswerRound::Ticket shown = page_.ticket();
    if (!validateForm())
        co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    RegisterOptions options;
    options.username = username_.trimmed();
    options.referrer = trimmedReferrer();
    // A username account has no e-mail, hence the nullopt; the name travels in the options
    // instead.
    const bool made = co_await untilAnswered(provider->registerAccount(std::nullopt, password_, options), shown);
    if (!shown)
        co_return;
    if (made) {
        runSuccessSteps();
        co_return;
    }
    // The provider may have been destroyed during the wait; the empty text then leads to the
    // general failure message.
    const QString error = provider ? provider->lastError() : QString();
    // The case is recognised by its wording alone, in any letter case. Other texts are shown as
    // they came.
    if (error.toLower().contains(QLatin1String("already taken")))
        show(AccountMessageKind::error, texts().usernameAlreadyTaken());
    else
        show(AccountMessageKind::error, error.isEmpty() ? texts().registrationFailed() : error);
}

QCoro::Task<> RegisterScreen::sendCode()
{
    const AnswerRound::Ticket shown = page_.ticket();
    if (!validateForm())
        co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    // Read before the request, because the test below needs the token as it was: an equal token
    // means the old session, and the code step follows.
    const std::optional<QString> tokenBefore = provider->authToken();
    const bool sent = co_await untilAnswered(provider->sendRegistrationCode(email_.trimmed(), password_), shown);
    if (!shown)
        co_return;
    if (!sent) {
        const QString error = provider ? provider->lastError() : QString();
        show(AccountMessageKind::error, error.isEmpty() ? texts().registrationFailed() : error);
        co_return;
    }
    // The backend may make the account at once, without mailing a code: a
    // code step then waits for a code nobody sent. A new session of a full
    // account tells that case.
    if (provider && provider->isLoggedIn() && !provider->isGuest() && provider->authToken() != tokenBefore) {
        runSuccessSteps();
        co_return;
    }
    // Set before codeStepEntered is emitted, so its handlers already find the screen in the code
    // step and tapVerify open.
    codeSent_ = true;
    codeError_.clear();
    Q_EMIT stateChanged();
    Q_EMIT codeStepEntered();
    // The input is looked up when the timer fires, not now, as it may be replaced or gone by then.
    focusTimer_ = deps_.clock->callAfter(focusDelay, [this] {
        focusTimer_.reset();
        if (page_.mounted() && codeInput_)
            codeInput_->focusFirstBox();
    });
}

QCoro::Task<> RegisterScreen::submitCode()
{
    // A missing input gives an empty code, which fails the length test just like a half-filled
    // one, so nothing is sent.
    const QString code = codeInput_ ? codeInput_->code() : QString();
    if (code.size() != VerificationCodeState::defaultLength) {
        codeError_ = texts().enterCompleteCode();
        Q_EMIT stateChanged();
        co_return;
    }
    co_await verifyAndRegister(code);
}

QCoro::Task<> RegisterScreen::verifyAndRegister(QString code)
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    RegisterOptions options;
    options.code = code;
    options.referrer = trimmedReferrer();
    const bool made = co_await untilAnswered(provider->registerAccount(email_.trimmed(), password_, options), shown);
    if (!shown)
        co_return;
    if (made) {
        runSuccessSteps();
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    // Lowered so that "Invalid code" and "invalid code" both count. A text that starts with the
    // registration prefix does not, even if the word "invalid" follows.
    const QString lower = error.toLower();
    // A failure the client made (no answer, a time-out, an unreadable
    // answer) says nothing about the code.
    const bool aboutTheCode = !isClientMadeText(error)
        && (lower.contains(QLatin1String("verification")) || lower.contains(QLatin1String("invalid")));
    if (aboutTheCode) {
        codeError_ = texts().invalidVerificationCode();
        Q_EMIT stateChanged();
        show(AccountMessageKind::error, codeError_);
        co_return;
    }
    show(AccountMessageKind::error, error.isEmpty() ? texts().registrationFailed() : error);
}

// Both modes end here. The message is shown at once and the screen is left after successDelay. A
// purchase that opened the screen gets true from pop, where goBack gives it false; everyone else
// goes to the dashboard.
void RegisterScreen::runSuccessSteps()
{
    show(AccountMessageKind::success, texts().registrationSuccessful());
    successTimer_ = deps_.clock->callAfter(successDelay, [this] {
        successTimer_.reset();
        if (!page_.mounted())
            return;
        if (fromPurchase_ && deps_.navigation.canPop())
            deps_.navigation.pop(true);
        else
            deps_.navigation.go(dashboardLocation);
    });
}

void RegisterScreen::tapResend()
{
    auto running = resendCode();
    Q_UNUSED(running);
}

QCoro::Task<> RegisterScreen::resendCode()
{
    const AnswerRound::Ticket shown = page_.ticket();
    // tapResend has no tests of its own, so the page and the countdown are both checked here
    // before the throttle is asked.
    if (!shown || resendCountdown_ >= 1)
        co_return;
    if (!tapThrottle(tap_keys::resendCodeButton))
        co_return;
    Q_EMIT feedbackRequested();
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    const bool sent = co_await untilAnswered(provider->sendRegistrationCode(email_.trimmed(), password_), shown);
    if (!shown)
        co_return;
    // Only a sent code starts the countdown. After a failure the user may ask again without that
    // wait.
    if (sent) {
        startResendCountdown();
        show(AccountMessageKind::info, texts().codeResent());
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    show(AccountMessageKind::error, error.isEmpty() ? texts().registrationFailed() : error);
}

// Takes one off per second, then ends its own timer: from 3, three ticks show 2, 1 and 0, and the
// fourth finds nothing left and releases the timer. resendCode accepts a tap as soon as 0 is
// reached, one tick before that.
void RegisterScreen::startResendCountdown()
{
    resendCountdown_ = resendWait.count();
    Q_EMIT stateChanged();
    resendTimer_ = deps_.clock->callEvery(std::chrono::seconds(1), [this] {
        if (!page_.mounted())
            return;
        if (resendCountdown_ < 1) {
            resendTimer_.reset();
            return;
        }
        --resendCountdown_;
        Q_EMIT stateChanged();
    });
}

void RegisterScreen::goBack()
{
    if (!page_.mounted())
        return;
    // Only asks to leave the code step: codeSent_ stays true until finishLeaveCodeStep is called,
    // so the step's state holds up to then.
    if (codeSent_) {
        Q_EMIT leaveCodeStepRequested();
        return;
    }
    if (fromPurchase_ && deps_.navigation.canPop())
        deps_.navigation.pop(false);
    else
        deps_.navigation.go(profileLocation);
}

// Returns to the form with its typed fields intact. A running resend countdown is left alone as
// well, so stepping out and back in does not shorten the wait.
void RegisterScreen::finishLeaveCodeStep()
{
    if (!page_.mounted() || !codeSent_)
        return;
    codeSent_ = false;
    codeError_.clear();
    if (codeInput_)
        codeInput_->clear();
    Q_EMIT stateChanged();
}

// pop is tried only if the sign-in lies directly below, and a pop that reports false falls through
// to go, so the link leads to the sign-in either way.
void RegisterScreen::signInInstead()
{
    if (!page_.mounted())
        return;
    Q_EMIT feedbackRequested();
    // Back to the sign-in that opened this screen; opened from anywhere
    // else (the profile, the dashboard, a purchase), the link still leads
    // to the sign-in, which is what it says.
    if (deps_.navigation.pathBelow() != loginLocation || !deps_.navigation.pop(QVariant()))
        deps_.navigation.go(loginLocation);
}

void RegisterScreen::togglePasswordHidden()
{
    Q_EMIT feedbackRequested();
    passwordHidden_ = !passwordHidden_;
    Q_EMIT stateChanged();
}

void RegisterScreen::toggleConfirmPasswordHidden()
{
    Q_EMIT feedbackRequested();
    confirmPasswordHidden_ = !confirmPasswordHidden_;
    Q_EMIT stateChanged();
}

// Ends the page first, so a timer callback that still ran would find mounted() false. The
// destructor calls this as well, after the view may already have done so.
void RegisterScreen::dispose()
{
    page_.dispose();
    resendTimer_.reset();
    successTimer_.reset();
    focusTimer_.reset();
}

} // namespace quorval
