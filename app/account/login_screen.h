#pragma once

#include "account/account_screen_support.h"
#include "api/login_texts.h"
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

// The sign-in screen's state: the sign-in form, and the two-step password
// reset for e-mail accounts (the request with the new password, then the
// mailed code). The view shows its fields and errors and hands it every
// tap; it checks that the screen is still shown after every wait.
class LoginScreen : public QObject, public AccountStateBase<LoginScreen> {
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(quorval::ApiProvider* api READ api NOTIFY viewChanged)
    Q_PROPERTY(bool resetMode READ resetMode NOTIFY stateChanged)
    Q_PROPERTY(int resetStep READ resetStep NOTIFY stateChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY stateChanged)
    Q_PROPERTY(bool newPasswordHidden READ newPasswordHidden NOTIFY stateChanged)
    Q_PROPERTY(bool confirmPasswordHidden READ confirmPasswordHidden NOTIFY stateChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString resetEmail READ resetEmail WRITE setResetEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString identifierError READ identifierError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(QString resetEmailError READ resetEmailError NOTIFY stateChanged)
    // The code request is on its way: the address it names stays as sent.
    Q_PROPERTY(bool resetCodeSending READ resetCodeSending NOTIFY stateChanged)
    // The code boxes of step 1 while they are shown; null otherwise.
    Q_PROPERTY(quorval::VerificationCodeState* codeInput READ codeInput WRITE setCodeInput NOTIFY viewChanged)

public:
    static constexpr std::chrono::milliseconds successDelay {500};
    static inline const QString dashboardLocation = QStringLiteral("/dashboard");
    static inline const QString profileLocation = QStringLiteral("/profile");
    static inline const QString registerLocation = QStringLiteral("/register");
    static constexpr int minimumPasswordLength = 8;

    explicit LoginScreen(QObject* parent = nullptr);
    LoginScreen(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~LoginScreen() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    using AccountStateBase::api;
    VerificationCodeState* codeInput() const { return codeInput_; }
    void setCodeInput(VerificationCodeState* input);

    bool resetMode() const { return resetMode_; }
    int resetStep() const { return resetStep_; }
    bool resetCodeSending() const { return resetCodeSending_; }
    bool passwordHidden() const { return passwordHidden_; }
    bool newPasswordHidden() const { return newPasswordHidden_; }
    bool confirmPasswordHidden() const { return confirmPasswordHidden_; }
    QString identifierError() const { return identifierError_.value_or(QString()); }
    QString passwordError() const { return passwordError_.value_or(QString()); }
    QString resetEmailError() const { return resetEmailError_.value_or(QString()); }

    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& text);
    QString password() const { return password_; }
    void setPassword(const QString& text);
    QString resetEmail() const { return resetEmail_; }
    void setResetEmail(const QString& text);
    QString newPassword() const { return newPassword_; }
    void setNewPassword(const QString& text);
    QString confirmPassword() const { return confirmPassword_; }
    void setConfirmPassword(const QString& text);

    // The field checks: none when the text passes, else the message.
    std::optional<QString> validateIdentifier(const QString& text);
    std::optional<QString> validatePassword(const QString& text);
    std::optional<QString> validateResetEmail(const QString& text);

    // The sign-in button and Enter in a sign-in field: through the
    // "login_button" throttle.
    Q_INVOKABLE void tapSignIn();
    // The reset view's button and Enter in its fields: through the
    // "reset_password_button" throttle, the step's action.
    Q_INVOKABLE void tapResetAction();
    // The code boxes' completion: the reset at once, without the throttle.
    Q_INVOKABLE void completeCode();
    Q_INVOKABLE void openReset();
    Q_INVOKABLE void goBack();
    // The end of the reset view's exit animation.
    Q_INVOKABLE void finishResetExit();
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void toggleNewPasswordHidden();
    Q_INVOKABLE void toggleConfirmPasswordHidden();
    // The screen is gone: nothing after a wait shows, changes or navigates.
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> submitLogin();
    QCoro::Task<> sendResetCode();
    QCoro::Task<> confirmReset();

Q_SIGNALS:
    void viewChanged();
    void stateChanged();
    void fieldsChanged();
    // The view plays the reset view's entrance.
    void resetEntered();
    // The view plays the reset view's exit, then calls finishResetExit.
    void resetExitRequested();
    // The view empties the three reset fields with clearTextField.
    void resetFieldsCleared();
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

private:
    DiscoveryFailureMessages failureMessages();

    QPointer<VerificationCodeState> codeInput_;
    // One open reset form: backing out of it ends the round, so that a code
    // answer for its fields cannot move a later form to the code step.
    AnswerRound resetRound_;
    bool resetMode_ = false;
    int resetStep_ = 0;
    bool resetCodeSending_ = false;
    // Backed out of, its exit still playing: its actions are gone.
    bool resetLeaving_ = false;
    bool passwordHidden_ = true;
    bool newPasswordHidden_ = true;
    bool confirmPasswordHidden_ = true;
    QString identifier_;
    QString password_;
    QString resetEmail_;
    QString newPassword_;
    QString confirmPassword_;
    std::optional<QString> identifierError_;
    std::optional<QString> passwordError_;
    std::optional<QString> resetEmailError_;
    std::unique_ptr<ClockTimer> successTimer_;
};

} // namespace quorval
