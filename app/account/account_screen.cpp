/*
 * Drives the account page: details are read from the provider whenever they are asked for, and
 * account deletion runs as a sequence of steps. The password step either deletes a user-name
 * account directly or requests a mailed code, which the second step sends back for confirmation.
 * Both routes end in the same success message and delayed move to the profile. The coroutines take
 * a ticket before they wait and test it afterwards, so an answer that comes too late changes
 * nothing. Disposal closes the deletion round and drops the timers.
 */
#include "account/account_screen.h"

#include "account/account_display.h"
#include "api/client_failure.h"
#include "core/services/tap_throttle.h"
#include "ui/views/text_masks.h"

namespace quorval {

namespace {

// {"success": true, ...} of the deletion-code request.
bool succeeded(const Json& answer)
{
    if (!answer.is_object())
        return false;
    const auto found = answer.find("success");
    // Only a JSON boolean counts: a "success" holding the text "true" or the number 1 is treated
    // as a failure.
    return found != answer.end() && found->is_boolean() && found->get<bool>();
}

// Gives an empty text when there is no usable message; callers then show their general failure
// text instead.
QString messageOf(const Json& answer)
{
    if (!answer.is_object())
        return QString();
    const auto found = answer.find("message");
    if (found == answer.end() || !found->is_string())
        return QString();
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

AccountScreen::AccountScreen(QObject* parent)
    : AccountScreen(defaultDependencies(), parent)
{
}

AccountScreen::AccountScreen(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
{
}

AccountScreen::~AccountScreen()
{
    dispose();
}

void AccountScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
    // The texts come from the view's localisation scope, so a new view can change what is shown,
    // such as the guest's name.
    Q_EMIT shownChanged();
}

void AccountScreen::setCodeInput(VerificationCodeState* input)
{
    if (codeInput_ == input)
        return;
    codeInput_ = input;
    Q_EMIT viewChanged();
}

// --- What the page shows -----------------------------------------------------

bool AccountScreen::signedIn() const
{
    const ApiProvider* provider = api();
    return provider && provider->isLoggedIn();
}

bool AccountScreen::guest() const
{
    const ApiProvider* provider = api();
    return provider && provider->isGuest();
}

bool AccountScreen::usernameAccount() const
{
    return readIsUsernameAccountSafely(api());
}

QString AccountScreen::displayName() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    return provider->isGuest() ? texts().guest() : provider->displayName();
}

QString AccountScreen::initial() const
{
    const QString name = displayName();
    // "anna" gives "A"; without a provider or a name the avatar letter is "U".
    return name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
}

QString AccountScreen::identifier() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    if (provider->isGuest())
        return texts().usingTemporaryGuestAccount();
    if (readIsUsernameAccountSafely(provider))
        return readUsernameSafely(provider).value_or(QString());
    return provider->email().value_or(QString());
}

QString AccountScreen::email() const
{
    const ApiProvider* provider = api();
    return provider ? provider->email().value_or(QString()) : QString();
}

QString AccountScreen::userId() const
{
    const ApiProvider* provider = api();
    return provider ? provider->userId() : QString();
}

QString AccountScreen::maskedUserId() const
{
    return maskIdentifier(userId());
}

QString AccountScreen::referralCode() const
{
    const ApiProvider* provider = api();
    return provider ? provider->referralCode() : QString();
}

QString AccountScreen::registrationDate() const
{
    const ApiProvider* provider = api();
    return accountRegistrationDate(provider ? provider->registrationDate() : std::nullopt);
}

bool AccountScreen::membershipActive() const
{
    const ApiProvider* provider = api();
    return provider && isMembershipActive(provider->membership());
}

bool AccountScreen::loading() const
{
    const ApiProvider* provider = api();
    return provider && provider->isLoading();
}

void AccountScreen::setPassword(const QString& text)
{
    // A field that writes back the text it was just given stops here and sends no further signal.
    if (password_ == text)
        return;
    password_ = text;
    Q_EMIT shownChanged();
}

// --- Details -------------------------------------------------------------------

void AccountScreen::attachProvider()
{
    ApiProvider* provider = api();
    if (!provider || !page_.follow(provider, &ApiProvider::changed, this, &AccountScreen::shownChanged))
        return;
    // Changes made before the provider was followed sent no signal from this page, so one is sent
    // now.
    Q_EMIT shownChanged();
}

void AccountScreen::leaveSignedOut()
{
    // Once per page: every rebuild while signed out asks again.
    if (!page_.mounted() || leaving_)
        return;
    // Shared with the guest's sign-out and the finished deletion: whichever sets it first chooses
    // the destination, and the others no longer navigate. It is not reset.
    leaving_ = true;
    deps_.navigation.go(QStringLiteral("/profile?showLoginGuide=true"));
}

void AccountScreen::back()
{
    // With no screen to close, as when the page is the first one, the profile is opened instead.
    if (!deps_.navigation.pop(QVariant()))
        deps_.navigation.go(QStringLiteral("/profile"));
}

void AccountScreen::copyUserId()
{
    Q_EMIT feedbackRequested();
    // Copies the full id, not the masked form.
    deps_.copyText(userId());
    if (page_.mounted())
        show(AccountMessageKind::success, texts().uidCopiedToClipboard());
}

void AccountScreen::copyReferralCode()
{
    Q_EMIT feedbackRequested();
    deps_.copyText(referralCode());
    if (page_.mounted())
        show(AccountMessageKind::success, texts().codeCopied());
}

void AccountScreen::onDeletePressed()
{
    Q_EMIT feedbackRequested();
    if (guest()) {
        // A QCoro task starts at once and runs on after its handle is destroyed, so dropping the
        // handle cancels nothing.
        auto task = runGuestSignOut();
        Q_UNUSED(task);
        return;
    }
    deletionVisible_ = true;
    Q_EMIT shownChanged();
    Q_EMIT deletionEntered(false);
}

QCoro::Task<> AccountScreen::runGuestSignOut()
{
    const AnswerRound::Ticket shown = page_.ticket();
    // The provider can be destroyed during the wait; a QPointer then turns null instead of
    // dangling.
    QPointer<ApiProvider> provider = api();
    if (provider) {
        const Json answer = co_await provider->logout(true);
        // The answer is not looked at: the page leaves for the profile whether or not the sign-out
        // succeeded.
        Q_UNUSED(answer);
    }
    if (shown && !leaving_) {
        leaving_ = true;
        deps_.navigation.go(QStringLiteral("/profile"));
    }
}

// --- Deletion ------------------------------------------------------------------

void AccountScreen::tapContinue()
{
    // These tests come before the throttle, so a tap they refuse never reaches it.
    if (!page_.mounted() || loading() || password_.isEmpty())
        return;
    if (!tapThrottle(tap_keys::deleteAccountContinue))
        return;
    auto task = continueDeletion();
    Q_UNUSED(task);
}

QCoro::Task<> AccountScreen::continueDeletion()
{
    const AnswerRound::Ticket shown = page_.ticket();
    // tapContinue already refuses an empty password; this covers a direct call.
    if (password_.isEmpty()) {
        show(AccountMessageKind::error, texts().enterYourPassword());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    if (readIsUsernameAccountSafely(provider)) {
        // Waits on the page's ticket, not the visit's: Cancel does not recall a deletion already
        // sent, so its outcome is still reported while the page is shown.
        const bool deleted = co_await untilAnswered(provider->deleteUsernameAccount(password_), shown);
        // The page may be gone after the wait, so the ticket is tested before any member is
        // touched.
        if (!shown)
            co_return;
        if (deleted) {
            finishDeleted();
            co_return;
        }
        showDeletionFailure(provider ? provider->lastError() : QString());
        co_return;
    }
    // Asking for a code deletes nothing yet, so this wait belongs to the visit: after Cancel the
    // answer is dropped and no code step opens.
    const auto ticket = deletionRound_.ticket();
    const Json answer = co_await untilAnswered(provider->sendAccountDeletionCode(password_), ticket);
    if (!ticket)
        co_return;
    if (!succeeded(answer)) {
        const QString message = messageOf(answer);
        show(AccountMessageKind::error, message.isEmpty() ? texts().accountDeletionFailed() : message);
        co_return;
    }
    codeStepVisible_ = true;
    codeError_.clear();
    Q_EMIT shownChanged();
    Q_EMIT deletionEntered(true);
    // The focus request waits 300 ms after the entrance starts. Leaving the page or losing the
    // code boxes in that time drops it.
    focusTimer_ = deps_.clock->callAfter(focusDelay, [this] {
        focusTimer_.reset();
        if (page_.mounted() && codeInput_)
            Q_EMIT codeFocusRequested();
    });
}

QString AccountScreen::enteredCode() const
{
    return codeInput_ ? codeInput_->code() : QString();
}

void AccountScreen::tapVerify()
{
    if (!page_.mounted() || loading())
        return;
    if (!tapThrottle(tap_keys::deleteAccountVerify))
        return;
    auto task = confirmDeletion();
    Q_UNUSED(task);
}

void AccountScreen::completeCode()
{
    if (!page_.mounted() || !codeStepVisible_)
        return;
    // A second completion (a paste, a retyped digit) while the code is on
    // its way sends nothing: the button's busy rule holds for the boxes.
    if (ApiProvider* provider = api(); provider && provider->isLoading())
        return;
    auto task = confirmDeletion();
    Q_UNUSED(task);
}

void AccountScreen::codeEdited()
{
    if (codeError_.isEmpty())
        return;
    codeError_.clear();
    Q_EMIT shownChanged();
}

QCoro::Task<> AccountScreen::confirmDeletion()
{
    const AnswerRound::Ticket shown = page_.ticket();
    const QString code = enteredCode();
    // An incomplete code, say 5 characters, gets the inline error and sends no request.
    if (code.size() != 6) {
        codeError_ = texts().enterCompleteCode();
        Q_EMIT shownChanged();
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    // Tied to the page's ticket, like the direct deletion: a confirmation that succeeds after
    // Cancel must still lead away from the deleted account's page.
    const bool deleted = co_await untilAnswered(provider->confirmAccountDeletion(code, password_), shown);
    if (!shown)
        co_return;
    if (deleted) {
        finishDeleted();
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    // Only the backend's own refusal names a wrong code; a failure the
    // client made (no answer, a time-out, an unreadable answer) does not.
    if (isRejectedDeletionCode(error)) {
        // A wrong code is reported twice: a localised text at the code boxes here, and the
        // backend's own text in the snack bar below.
        codeError_ = texts().invalidVerificationCode();
        Q_EMIT shownChanged();
    }
    showDeletionFailure(error);
}

void AccountScreen::showDeletionFailure(const QString& error)
{
    // No answer came, and the session check found the session alive: the
    // backend's outcome is not known, and a raw transport text says nothing.
    if (!error.isEmpty() && isClientMadeFailureText(error.toStdString())) {
        show(AccountMessageKind::error, texts().requestOutcomeUnknown());
        return;
    }
    show(AccountMessageKind::error, error.isEmpty() ? texts().accountDeletionFailed() : error);
}

void AccountScreen::finishDeleted()
{
    show(AccountMessageKind::success, texts().accountDeletedSuccessfully());
    // The page stays for 500 ms under the success message. In that time a rebuild without a user
    // may already have left through leaveSignedOut, hence the test of leaving_ in the callback.
    successTimer_ = deps_.clock->callAfter(successDelay, [this] {
        successTimer_.reset();
        if (page_.mounted() && !leaving_) {
            leaving_ = true;
            deps_.navigation.go(QStringLiteral("/profile"));
        }
    });
}

void AccountScreen::resendDeletionCode()
{
    if (!page_.mounted() || resendCountdown_ > 0)
        return;
    if (!tapThrottle(tap_keys::resendDeleteCodeButton))
        return;
    Q_EMIT feedbackRequested();
    auto task = runResend();
    Q_UNUSED(task);
}

QCoro::Task<> AccountScreen::runResend()
{
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    // A resend answered after Cancel starts no countdown behind the details.
    const auto ticket = deletionRound_.ticket();
    const Json answer = co_await untilAnswered(provider->sendAccountDeletionCode(password_), ticket);
    if (!ticket)
        co_return;
    if (succeeded(answer)) {
        // Only a successful resend starts the countdown, so after a failure the next try is held
        // back by the tap throttle alone.
        startResendCountdown();
        show(AccountMessageKind::info, texts().codeResent());
        co_return;
    }
    const QString message = messageOf(answer);
    show(AccountMessageKind::error, message.isEmpty() ? texts().accountDeletionFailed() : message);
}

void AccountScreen::startResendCountdown()
{
    // Shows 60 at once; the first tick a second later gives 59, the 60th gives 0 and allows a
    // resend, and the 61st drops the timer. Assigning the timer replaces one still running.
    resendCountdown_ = resendSeconds;
    Q_EMIT shownChanged();
    countdownTimer_ = deps_.clock->callEvery(std::chrono::seconds(1), [this] {
        if (resendCountdown_ > 0) {
            --resendCountdown_;
            Q_EMIT shownChanged();
            return;
        }
        countdownTimer_.reset();
    });
}

// Ends the visit from either step. The resend countdown is left running, so opening the deletion
// view again does not shorten the wait.
void AccountScreen::cancelDeletion()
{
    deletionVisible_ = false;
    codeStepVisible_ = false;
    codeError_.clear();
    password_.clear();
    // Retires the visit's tickets, so a code request still under way can no longer open the code
    // step or start a countdown.
    deletionRound_.end();
    Q_EMIT passwordCleared();
    Q_EMIT shownChanged();
    Q_EMIT deletionLeft();
}

void AccountScreen::togglePasswordHidden()
{
    Q_EMIT feedbackRequested();
    passwordHidden_ = !passwordHidden_;
    Q_EMIT shownChanged();
}

void AccountScreen::onDeletionBack()
{
    if (!codeStepVisible_) {
        cancelDeletion();
        return;
    }
    // The code step stays in place while the view plays its exit; the state changes only in
    // finishCodeStepExit.
    Q_EMIT codeStepExitRequested();
}

void AccountScreen::finishCodeStepExit()
{
    // Cancel may have closed the code step while its exit was playing; without this test the
    // deletion view's entrance would play again.
    if (!page_.mounted() || !codeStepVisible_)
        return;
    // Only the code and its error go. The password is kept, so the user can continue from the
    // password step without typing it again.
    codeStepVisible_ = false;
    codeError_.clear();
    if (codeInput_)
        codeInput_->clear();
    Q_EMIT shownChanged();
    Q_EMIT deletionEntered(true);
}

void AccountScreen::dispose()
{
    // Reached from the view and from the destructor; the page's life cycle decides whether the
    // rest still has to run.
    if (!page_.dispose())
        return;
    deletionRound_.close();
    // The timer callbacks hold a bare pointer to this object, so none may outlive it.
    countdownTimer_.reset();
    successTimer_.reset();
    focusTimer_.reset();
}

} // namespace quorval
