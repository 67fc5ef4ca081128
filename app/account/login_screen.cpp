#include "account/login_screen.h"

#include "api/api_client.h"
#include "api/client_failure.h"
#include "api/failure_texts.h"
#include "core/services/tap_throttle.h"
#include "ui/forms/form_rules.h"

namespace quorval {

LoginScreen::LoginScreen(QObject* parent)
    : LoginScreen(defaultDependencies(), parent)
{
}

LoginScreen::LoginScreen(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
{
}

LoginScreen::~LoginScreen()
{
    dispose();
}

void LoginScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
}

void LoginScreen::setCodeInput(VerificationCodeState* input)
{
    if (codeInput_ == input)
        return;
    codeInput_ = input;
    Q_EMIT viewChanged();
}

#define QUORVAL_FIELD_SETTER(Name, member)                                                                             \
    void LoginScreen::set##Name(const QString& text)                                                                   \
    {                                                                                                                  \
        if (member == text)                                                                                            \
            return;                                                                                                    \
        member = text;                                                                                                 \
        Q_EMIT fieldsChanged();                                                                                        \
    }
QUORVAL_FIELD_SETTER(Identifier, identifier_)
QUORVAL_FIELD_SETTER(Password, password_)
QUORVAL_FIELD_SETTER(NewPassword, newPassword_)
QUORVAL_FIELD_SETTER(ConfirmPassword, confirmPassword_)
#undef QUORVAL_FIELD_SETTER

void LoginScreen::setResetEmail(const QString& text)
{
    if (resetEmail_ == text)
        return;
    // Held while its code request is on its way; the view's field is
    // read-only meanwhile, and hears the address back.
    if (!resetCodeSending_)
        resetEmail_ = text;
    Q_EMIT fieldsChanged();
}

DiscoveryFailureMessages LoginScreen::failureMessages()
{
    return discoveryFailureMessages(texts());
}

std::optional<QString> LoginScreen::validateIdentifier(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return texts().pleaseEnterEmailOrUsername();
    const bool valid = hasAtSign(trimmed) ? isValidEmail(trimmed) : isValidUsername(trimmed);
    if (!valid)
        return texts().enterValidEmailOrUsername();
    return std::nullopt;
}

std::optional<QString> LoginScreen::validatePassword(const QString& text)
{
    if (text.isEmpty())
        return texts().enterYourPassword();
    return std::nullopt;
}

std::optional<QString> LoginScreen::validateResetEmail(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return texts().pleaseEnterYourEmail();
    if (!hasAtSign(trimmed) && isValidUsername(trimmed))
        return texts().usernameAccountNoPasswordReset();
    // As typed: a blank around the address fails here.
    if (!isValidEmail(text))
        return texts().resetEnterValidEmail();
    return std::nullopt;
}

void LoginScreen::tapSignIn()
{
    if (!page_.mounted())
        return;
    // The button ignores taps while busy; Enter in a field comes here too.
    if (ApiProvider* provider = api(); provider && provider->isLoading())
        return;
    if (!tapThrottle(tap_keys::loginButton))
        return;
    auto running = submitLogin();
    Q_UNUSED(running);
}

void LoginScreen::tapResetAction()
{
    if (!page_.mounted())
        return;
    // The button ignores taps while busy; Enter in a field comes here too.
    if (ApiProvider* provider = api(); provider && provider->isLoading())
        return;
    // A form being left (its exit still playing) sends nothing: its code
    // step would open over the sign-in view.
    if (!resetMode_ || resetLeaving_)
        return;
    if (!tapThrottle(tap_keys::resetPasswordButton))
        return;
    Q_EMIT feedbackRequested();
    if (resetStep_ == 0) {
        auto running = sendResetCode();
        Q_UNUSED(running);
    } else {
        auto running = confirmReset();
        Q_UNUSED(running);
    }
}

void LoginScreen::completeCode()
{
    if (!page_.mounted() || !resetMode_ || resetLeaving_ || resetStep_ != 1)
        return;
    // A second completion while the code is on its way sends nothing.
    if (ApiProvider* provider = api(); provider && provider->isLoading())
        return;
    auto running = confirmReset();
    Q_UNUSED(running);
}

QCoro::Task<> LoginScreen::submitLogin()
{
    const AnswerRound::Ticket shown = page_.ticket();
    identifierError_ = validateIdentifier(identifier_);
    passwordError_ = validatePassword(password_);
    Q_EMIT stateChanged();
    if (identifierError_ || passwordError_)
        co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    AppLocalizations& t = texts();
    LoginTexts loginTexts;
    loginTexts.fallbackMessage = t.loginFailed();
    loginTexts.connectingMessage = t.connectingToServerPleaseWait();
    loginTexts.failureMessages = failureMessages();
    // Kept in the frame: the page, and this state with it, may be gone when
    // the answer comes.
    const QString welcome = t.welcomeBack();
    const auto showMessage = deps_.showMessage;
    // The search for the backend can take a while: say what is happening.
    if (!ApiClient::instance().isInitialized())
        show(AccountMessageKind::info, t.connectingToServerPleaseWait());
    const bool signedIn = co_await provider->login(identifier_.trimmed(), password_, loginTexts);
    if (!shown) {
        // The user went back while the answer was on its way. The sign-in
        // still holds, so the page they are on is told so; a refusal needs
        // no word there.
        if (signedIn && showMessage)
            showMessage(nullptr, AccountMessageKind::success, welcome);
        co_return;
    }
    if (signedIn) {
        // The password has done its work: it is not kept for the view.
        password_.clear();
        Q_EMIT fieldsChanged();
        show(AccountMessageKind::success, texts().welcomeBack());
        successTimer_ = deps_.clock->callAfter(successDelay, [this] {
            successTimer_.reset();
            if (page_.mounted())
                deps_.navigation.go(dashboardLocation);
        });
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    show(AccountMessageKind::error, error.isEmpty() ? texts().loginFailed() : error);
}

void LoginScreen::openReset()
{
    if (!page_.mounted())
        return;
    Q_EMIT feedbackRequested();
    const QString trimmed = identifier_.trimmed();
    const bool username = !trimmed.isEmpty() && !hasAtSign(trimmed) && isValidUsername(trimmed);
    if (username)
        show(AccountMessageKind::info, texts().usernameAccountNoPasswordReset());
    resetMode_ = true;
    resetLeaving_ = false;
    resetStep_ = 0;
    resetEmail_ = username ? QString() : trimmed;
    resetEmailError_.reset();
    Q_EMIT fieldsChanged();
    Q_EMIT stateChanged();
    Q_EMIT resetEntered();
}

QCoro::Task<> LoginScreen::sendResetCode()
{
    resetEmailError_ = validateResetEmail(resetEmail_);
    Q_EMIT stateChanged();
    if (resetEmailError_)
        co_return;
    if (newPassword_ != confirmPassword_) {
        show(AccountMessageKind::error, texts().resetPasswordsDoNotMatch());
        co_return;
    }
    if (newPassword_.size() < minimumPasswordLength) {
        show(AccountMessageKind::error, texts().passwordMinLength());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    const QPointer<LoginScreen> self(this);
    const auto ticket = resetRound_.ticket();
    // The code goes to this address: the field stays as sent until the
    // answer, so that the code step names and verifies the same one.
    resetCodeSending_ = true;
    Q_EMIT stateChanged();
    const ApiProvider::Json answer
        = co_await untilAnswered(provider->sendVerificationCode(resetEmail_.trimmed(), newPassword_), ticket);
    if (!self)
        co_return;
    resetCodeSending_ = false;
    Q_EMIT stateChanged();
    if (!ticket)
        co_return;
    const auto success = answer.find("success");
    if (success != answer.end() && success->is_boolean() && success->get<bool>()) {
        show(AccountMessageKind::success, texts().verificationCodeSent());
        // The code step starts with empty boxes and no box focused.
        if (codeInput_)
            codeInput_->reset();
        resetStep_ = 1;
        Q_EMIT stateChanged();
        co_return;
    }
    const auto message = answer.find("message");
    const QString text = message != answer.end() && message->is_string()
        ? QString::fromStdString(message->get<std::string>())
        : QString();
    show(AccountMessageKind::error, text.isEmpty() ? texts().passwordResetFailed() : text);
}

QCoro::Task<> LoginScreen::confirmReset()
{
    const AnswerRound::Ticket shown = page_.ticket();
    const QString code = codeInput_ ? codeInput_->code() : QString();
    if (code.size() != VerificationCodeState::defaultLength) {
        show(AccountMessageKind::error, texts().enterSixDigitCode());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        // Like the other two actions: say why nothing happens.
        show(AccountMessageKind::error, texts().serviceUnavailable());
        co_return;
    }
    const bool reset
        = co_await untilAnswered(provider->resetPassword(resetEmail_.trimmed(), code, newPassword_), shown);
    if (!shown)
        co_return;
    if (reset) {
        show(AccountMessageKind::success, texts().passwordResetSuccessfully());
        deps_.navigation.go(dashboardLocation);
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    // The reset spends its code and is not sent twice: with no answer, the
    // outcome is not known (the new password may already hold).
    if (!error.isEmpty() && isClientMadeFailureText(error.toStdString())) {
        show(AccountMessageKind::error, texts().requestOutcomeUnknown());
        co_return;
    }
    show(AccountMessageKind::error, error.isEmpty() ? texts().passwordResetFailed() : error);
}

void LoginScreen::goBack()
{
    if (!page_.mounted())
        return;
    if (!resetMode_) {
        deps_.navigation.go(profileLocation);
        return;
    }
    if (resetStep_ == 1) {
        // The boxes go with the step.
        if (codeInput_)
            codeInput_->reset();
        resetStep_ = 0;
        Q_EMIT stateChanged();
        return;
    }
    // The form is left, whatever its exit still shows.
    resetRound_.end();
    resetLeaving_ = true;
    Q_EMIT resetExitRequested();
}

void LoginScreen::finishResetExit()
{
    if (!page_.mounted() || !resetMode_)
        return;
    resetMode_ = false;
    resetLeaving_ = false;
    resetStep_ = 0;
    resetEmailError_.reset();
    Q_EMIT resetFieldsCleared();
    // The view's fields tell their emptied text back; the state is empty
    // either way.
    resetEmail_.clear();
    newPassword_.clear();
    confirmPassword_.clear();
    if (codeInput_)
        codeInput_->clear();
    Q_EMIT fieldsChanged();
    Q_EMIT stateChanged();
}

void LoginScreen::createAccount()
{
    if (!page_.mounted())
        return;
    Q_EMIT feedbackRequested();
    deps_.navigation.push(registerLocation);
}

void LoginScreen::togglePasswordHidden()
{
    Q_EMIT feedbackRequested();
    passwordHidden_ = !passwordHidden_;
    Q_EMIT stateChanged();
}

void LoginScreen::toggleNewPasswordHidden()
{
    Q_EMIT feedbackRequested();
    newPasswordHidden_ = !newPasswordHidden_;
    Q_EMIT stateChanged();
}

void LoginScreen::toggleConfirmPasswordHidden()
{
    Q_EMIT feedbackRequested();
    confirmPasswordHidden_ = !confirmPasswordHidden_;
    Q_EMIT stateChanged();
}

void LoginScreen::dispose()
{
    password_.clear();
    newPassword_.clear();
    confirmPassword_.clear();
    page_.dispose();
    resetRound_.close();
    successTimer_.reset();
}

} // namespace quorval
