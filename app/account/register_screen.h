#pragma once

#include "account/account_screen_support.h"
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

// How an account is made: a user name and password in one request, or an
// e-mail address confirmed with a mailed six-digit code.
enum class SignupMode { username, email };

// "_SignupMode.username", "_SignupMode.email".
QString toString(SignupMode mode);

// The registration screen's state: both forms with their checks and
// consent boxes, the e-mail way's code step with its resend countdown, and
// the way out (the dashboard, or back to a purchase that opened it). The
// view shows it and hands it every tap; after every wait it checks that
// the screen is still shown.
class RegisterScreen : public QObject, public AccountStateBase<RegisterScreen> {
    Q_OBJECT
    QML_NAMED_ELEMENT(RegisterScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(quorval::ApiProvider* api READ api NOTIFY viewChanged)
    Q_PROPERTY(bool fromPurchase READ fromPurchase WRITE setFromPurchase NOTIFY stateChanged)
    Q_PROPERTY(bool emailMode READ emailMode WRITE setEmailMode NOTIFY stateChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY stateChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString referralCode READ referralCode WRITE setReferralCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordError NOTIFY stateChanged)
    Q_PROPERTY(bool ageConfirmed READ ageConfirmed WRITE setAgeConfirmed NOTIFY stateChanged)
    Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY stateChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY stateChanged)
    Q_PROPERTY(bool confirmPasswordHidden READ confirmPasswordHidden NOTIFY stateChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY stateChanged)
    // The code request is on its way: the address and the passwords hold.
    Q_PROPERTY(bool codeSending READ codeSending NOTIFY stateChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY stateChanged)
    Q_PROPERTY(int resendCountdown READ resendCountdownValue NOTIFY stateChanged)
    // The submit button's busy state: the provider's in user-name mode,
    // never in e-mail mode.
    Q_PROPERTY(bool submitBusy READ submitBusy NOTIFY providerChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY providerChanged)
    // The referrer's bonus days for the referral field's hint; -1 for none.
    Q_PROPERTY(int referrerBonusDays READ referrerBonusDaysValue NOTIFY providerChanged)
    Q_PROPERTY(quorval::VerificationCodeState* codeInput READ codeInput WRITE setCodeInput NOTIFY viewChanged)

public:
    static constexpr std::chrono::milliseconds successDelay {500};
    static constexpr std::chrono::milliseconds focusDelay {300};
    static constexpr std::chrono::seconds resendWait {60};
    static constexpr int minimumPasswordLength = 8;
    static inline const QString dashboardLocation = QStringLiteral("/dashboard");
    static inline const QString profileLocation = QStringLiteral("/profile");
    static inline const QString loginLocation = QStringLiteral("/login");

    explicit RegisterScreen(QObject* parent = nullptr);
    RegisterScreen(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~RegisterScreen() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    using AccountStateBase::api;
    VerificationCodeState* codeInput() const { return codeInput_; }
    void setCodeInput(VerificationCodeState* input);

    bool fromPurchase() const { return fromPurchase_; }
    void setFromPurchase(bool value);
    SignupMode mode() const { return mode_; }
    // A tap on a mode tile: the other mode, with selection feedback; the
    // current one does nothing.
    void selectMode(SignupMode mode);
    bool emailMode() const { return mode_ == SignupMode::email; }
    void setEmailMode(bool email) { selectMode(email ? SignupMode::email : SignupMode::username); }
    QString modeText() const { return toString(mode_); }

    QString username() const { return username_; }
    void setUsername(const QString& text);
    QString email() const { return email_; }
    void setEmail(const QString& text);
    QString password() const { return password_; }
    void setPassword(const QString& text);
    QString confirmPassword() const { return confirmPassword_; }
    void setConfirmPassword(const QString& text);
    QString referralCode() const { return referralCode_; }
    void setReferralCode(const QString& text);

    QString usernameError() const { return usernameError_.value_or(QString()); }
    QString emailError() const { return emailError_.value_or(QString()); }
    QString passwordError() const { return passwordError_.value_or(QString()); }
    QString confirmPasswordError() const { return confirmPasswordError_.value_or(QString()); }

    bool ageConfirmed() const { return ageConfirmed_; }
    void setAgeConfirmed(bool value);
    bool termsAccepted() const { return termsAccepted_; }
    void setTermsAccepted(bool value);
    bool passwordHidden() const { return passwordHidden_; }
    bool confirmPasswordHidden() const { return confirmPasswordHidden_; }
    bool codeSent() const { return codeSent_; }
    bool codeSending() const { return codeSending_; }
    QString codeError() const { return codeError_; }
    qint64 resendCountdown() const { return resendCountdown_; }
    int resendCountdownValue() const { return static_cast<int>(resendCountdown_); }
    bool isResendTimerRunning() const { return resendTimer_ != nullptr; }
    bool isLoading() const;
    bool submitBusy() const { return mode_ == SignupMode::username && isLoading(); }
    qint64 referrerBonusDays() const;
    int referrerBonusDaysValue() const { return static_cast<int>(referrerBonusDays()); }

    // The form's fields, then the two consent boxes; true when all pass.
    bool validateForm();

    // The submit button and Enter in a form field: through the
    // "register_continue_button" throttle, the mode's action.
    Q_INVOKABLE void tapSubmit();
    // The verify button and Enter on the code step: "verify_code_button".
    Q_INVOKABLE void tapVerify();
    // The code boxes' completion: at once, without the throttle.
    Q_INVOKABLE void completeCode();
    // The code boxes changed: a shown code error goes.
    Q_INVOKABLE void codeEdited();
    Q_INVOKABLE void tapResend();
    Q_INVOKABLE void goBack();
    // The end of the code step's exit animation.
    Q_INVOKABLE void finishLeaveCodeStep();
    // The sign-in link: back to the sign-in below, else to the sign-in.
    Q_INVOKABLE void signInInstead();
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void toggleConfirmPasswordHidden();
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> registerWithUsername();
    QCoro::Task<> sendCode();
    QCoro::Task<> submitCode();
    QCoro::Task<> verifyAndRegister(QString code);
    QCoro::Task<> resendCode();
    void startResendCountdown();

Q_SIGNALS:
    void viewChanged();
    void stateChanged();
    void fieldsChanged();
    void providerChanged();
    // The view plays the code step's entrance.
    void codeStepEntered();
    // The view plays the code step's exit, then calls finishLeaveCodeStep.
    void leaveCodeStepRequested();
    void feedbackRequested();
    void selectionFeedbackRequested();

private:
    void followProvider();
    void runSuccessSteps();
    std::optional<QString> trimmedReferrer() const;

    QPointer<VerificationCodeState> codeInput_;
    bool fromPurchase_ = false;
    SignupMode mode_ = SignupMode::username;
    QString username_;
    QString email_;
    QString password_;
    QString confirmPassword_;
    QString referralCode_;
    std::optional<QString> usernameError_;
    std::optional<QString> emailError_;
    std::optional<QString> passwordError_;
    std::optional<QString> confirmPasswordError_;
    // A consent counts only when the user gave it.
    bool ageConfirmed_ = false;
    bool termsAccepted_ = false;
    bool passwordHidden_ = true;
    bool confirmPasswordHidden_ = true;
    bool codeSent_ = false;
    bool codeSending_ = false;
    QString codeError_;
    qint64 resendCountdown_ = 0;
    std::unique_ptr<ClockTimer> resendTimer_;
    std::unique_ptr<ClockTimer> successTimer_;
    std::unique_ptr<ClockTimer> focusTimer_;
};

} // namespace quorval
