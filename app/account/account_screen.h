#pragma once

#include "account/account_screen_support.h"
#include "core/answer_round.h"
#include "ui/forms/verification_code_state.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorval {

// The account page's state: the account's details with their copy
// actions, the guest's local sign-out, and the deletion view in two steps
// (the password; for an e-mail account then the mailed code, with a 60 s
// resend countdown). The view shows what it says and hands it every tap;
// an answer counts only while the page is shown (the page's ticket) and,
// for the deletion view's, only for the visit that asked.
class AccountScreen : public QObject, public AccountStateBase<AccountScreen> {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(quorval::VerificationCodeState* codeInput READ codeInput WRITE setCodeInput NOTIFY viewChanged)
    Q_PROPERTY(bool hasProvider READ hasProvider NOTIFY shownChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY shownChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY shownChanged)
    Q_PROPERTY(bool usernameAccount READ usernameAccount NOTIFY shownChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY shownChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY shownChanged)
    Q_PROPERTY(QString identifier READ identifier NOTIFY shownChanged)
    Q_PROPERTY(QString email READ email NOTIFY shownChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY shownChanged)
    Q_PROPERTY(QString maskedUserId READ maskedUserId NOTIFY shownChanged)
    Q_PROPERTY(QString referralCode READ referralCode NOTIFY shownChanged)
    Q_PROPERTY(QString registrationDate READ registrationDate NOTIFY shownChanged)
    Q_PROPERTY(bool membershipActive READ membershipActive NOTIFY shownChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY shownChanged)
    Q_PROPERTY(bool deletionVisible READ deletionVisible NOTIFY shownChanged)
    Q_PROPERTY(bool codeStepVisible READ codeStepVisible NOTIFY shownChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY shownChanged)
    Q_PROPERTY(int resendCountdown READ resendCountdown NOTIFY shownChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY shownChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY shownChanged)
    // The deletion code request is on its way: the password holds.
    Q_PROPERTY(bool codeSending READ codeSending NOTIFY shownChanged)

public:
    static constexpr std::chrono::milliseconds successDelay {500};
    static constexpr std::chrono::milliseconds focusDelay {300};
    static constexpr int resendSeconds = 60;

    explicit AccountScreen(QObject* parent = nullptr);
    AccountScreen(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~AccountScreen() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    VerificationCodeState* codeInput() const { return codeInput_; }
    void setCodeInput(VerificationCodeState* input);

    bool hasProvider() const { return api() != nullptr; }
    bool signedIn() const;
    bool guest() const;
    bool usernameAccount() const;
    QString displayName() const;
    QString initial() const;
    QString identifier() const;
    QString email() const;
    QString userId() const;
    QString maskedUserId() const;
    QString referralCode() const;
    QString registrationDate() const;
    bool membershipActive() const;
    bool loading() const;
    bool deletionVisible() const { return deletionVisible_; }
    bool codeStepVisible() const { return codeStepVisible_; }
    QString codeError() const { return codeError_; }
    int resendCountdown() const { return resendCountdown_; }
    QString password() const { return password_; }
    void setPassword(const QString& text);
    bool passwordHidden() const { return passwordHidden_; }
    bool codeSending() const { return codeSending_; }

    // After the first frame: listen to the provider.
    Q_INVOKABLE void attachProvider();
    // A rebuild without a signed-in user: after the frame, to the profile
    // with the sign-in guide.
    Q_INVOKABLE void leaveSignedOut();
    Q_INVOKABLE void back();
    Q_INVOKABLE void copyUserId();
    Q_INVOKABLE void copyReferralCode();
    Q_INVOKABLE void onDeletePressed();
    // The Continue button and Enter in the password field: through the
    // "delete_account_continue" throttle.
    Q_INVOKABLE void tapContinue();
    // The Verify button: through "delete_account_verify".
    Q_INVOKABLE void tapVerify();
    // The code boxes' completion: at once.
    Q_INVOKABLE void completeCode();
    // The code boxes changed: an inline error goes.
    Q_INVOKABLE void codeEdited();
    Q_INVOKABLE void resendDeletionCode();
    Q_INVOKABLE void cancelDeletion();
    // The password field's eye: masked or shown.
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void onDeletionBack();
    // The end of the code step's exit: back to the password step.
    Q_INVOKABLE void finishCodeStepExit();
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QString enteredCode() const;
    QCoro::Task<> continueDeletion();
    QCoro::Task<> confirmDeletion();
    QCoro::Task<> runResend();
    QCoro::Task<> runGuestSignOut();

Q_SIGNALS:
    void viewChanged();
    void shownChanged();
    // The view plays the deletion view's entrance (forward from where it
    // stands, or from 0).
    void deletionEntered(bool fromStart);
    // The view plays the deletion view's entrance backwards, out of sight.
    void deletionLeft();
    // The view plays the code step's exit, then calls finishCodeStepExit.
    void codeStepExitRequested();
    // The view empties the password field with clearTextField.
    void passwordCleared();
    // The view focuses the first code box.
    void codeFocusRequested();
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

private:
    void finishDeleted();
    void showDeletionFailure(const QString& error);
    void startResendCountdown();

    QPointer<VerificationCodeState> codeInput_;
    bool deletionVisible_ = false;
    bool codeStepVisible_ = false;
    QString codeError_;
    int resendCountdown_ = 0;
    QString password_;
    bool passwordHidden_ = true;
    bool codeSending_ = false;
    bool leaving_ = false;
    // One visit of the deletion view: Cancel ends it, so that a code answer
    // it was waiting for opens no code step on a later visit.
    AnswerRound deletionRound_;
    std::unique_ptr<ClockTimer> countdownTimer_;
    std::unique_ptr<ClockTimer> successTimer_;
    std::unique_ptr<ClockTimer> focusTimer_;
};

} // namespace quorval
