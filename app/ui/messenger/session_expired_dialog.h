#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

class QQuickItem;

namespace quorval {

class ModalRoute;

// The state of the dialog that tells the user the session has ended. It
// signs nobody out and goes nowhere: each way out closes the dialog with
// its result and then runs the caller's action for it.
class SessionExpiredDialog : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionExpiredDialogState)
    QML_UNCREATABLE("Made by showSessionDialog")
    Q_PROPERTY(bool showSecondary READ showSecondary CONSTANT)

public:
    struct Actions {
        std::function<void()> onSignIn;
        // Only called when the secondary button is shown; may be empty.
        std::function<void()> onSecondary;
        std::function<void()> onDismiss;
    };

    SessionExpiredDialog(bool showSecondary, Actions actions, QObject* parent = nullptr);

    bool showSecondary() const { return showSecondary_; }

    // The route the dialog lives in; a close without a button (Escape, back,
    // the barrier, the window going away) runs onDismiss.
    void attach(ModalRoute* route);

    // Closes with true, then onSignIn.
    Q_INVOKABLE void signIn();
    // Closes with false, then onSecondary.
    Q_INVOKABLE void secondary();
    // "Skip": closes with false, then onDismiss.
    Q_INVOKABLE void skip();

private:
    bool choose();

    bool showSecondary_;
    Actions actions_;
    QPointer<ModalRoute> route_;
    bool chosen_ = false;
};

// Shows the dialog over the root navigator's window (or that of
// `context`) and answers its result: true after sign-in, false otherwise,
// also when it closes without one. The secondary (sign-out) button is
// offered only with a saved configuration. Without a window to show it on,
// onDismiss runs and the answer is false.
QCoro::Task<bool> showSessionDialog(QQuickItem* context, bool hasSavedConfig, std::function<void()> onSignOut,
    std::function<void()> onSignIn, std::function<void()> onDismiss);

} // namespace quorval
