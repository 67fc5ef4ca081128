#pragma once

#include "account/account_screen_support.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorval {

// The rating dialog's state: the user's current rating, loaded once, and a
// tap on a star that submits that many at once. While a submit runs the
// stars and the close button take no taps; success closes the dialog and
// thanks the user, failure keeps the tapped stars.
class RatingDialog : public QObject, public AccountStateBase<RatingDialog> {
    Q_OBJECT
    QML_NAMED_ELEMENT(RatingDialogState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(int stars READ stars NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)

public:
    explicit RatingDialog(QObject* parent = nullptr);
    RatingDialog(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~RatingDialog() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    int stars() const { return static_cast<int>(stars_); }
    bool loading() const { return loading_; }
    bool submitting() const { return submitting_; }

    // After the first frame, once.
    Q_INVOKABLE void loadCurrentRating();
    Q_INVOKABLE void submit(int stars);
    Q_INVOKABLE void dispose();

    QCoro::Task<> runLoad();
    QCoro::Task<> runSubmit(std::int64_t stars);

Q_SIGNALS:
    void viewChanged();
    void stateChanged();
    // The view closes the dialog.
    void closeRequested();
    // The platform's tap and success feedback.
    void feedbackRequested();

private:
    void beginSubmit(std::int64_t stars);
    void endSubmit();

    bool loadStarted_ = false;
    std::int64_t stars_ = 0;
    bool submitting_ = false;
    bool loading_ = true;
};

} // namespace quorval
