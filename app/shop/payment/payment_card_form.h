#pragma once

#include "core/answer_round.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "shop/payment/card_checks.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The card form's state: the three fields shaped as they are typed, their
// checks, the focus moving on when a field is full, and the card token the
// card processor gives for them. The fields live here alone and are wiped
// when the sheet goes.
class PaymentCardForm : public QObject {
    Q_OBJECT

public:
    // Where the token is asked for, and how long it may take.
    struct Processor {
        QUrl origin;
        std::shared_ptr<Clock> clock;
        std::chrono::milliseconds limit {30'000};
    };

    // `today`: the local date the expiry is checked against.
    PaymentCardForm(std::function<AppLocalizations&()> texts, std::function<QDate()> today, QObject* parent = nullptr);

    // The view's edits: each takes what the field holds after the edit and
    // keeps it shaped by the field's filters.
    void editCardNumber(const QString& text);
    void editExpiry(const QString& text);
    void editCvc(const QString& text);

    QString cardNumber() const { return cardNumber_; }
    QString expiry() const { return expiry_; }
    QString cvc() const { return cvc_; }
    CardType cardType() const { return cardType_; }
    QString cardBrandName() const;
    QColor cardBrandColor() const;
    int cvcMaxLength() const { return cvcLength(cardType_); }
    bool isCardNumberValid() const { return isCardNumberValid_; }
    bool isExpiryValid() const { return isExpiryValid_; }
    bool isCvcValid() const { return isCvcValid_; }
    // All three fields pass their checks.
    bool isComplete() const { return isCardNumberValid_ && isExpiryValid_ && isCvcValid_; }
    bool cardNumberFocused() const { return cardNumberFocused_; }
    void setCardNumberFocused(bool focused);
    bool expiryFocused() const { return expiryFocused_; }
    void setExpiryFocused(bool focused);
    bool cvcFocused() const { return cvcFocused_; }
    void setCvcFocused(bool focused);

    // The processor's token for the form's card; none after `fail` was told
    // why, or when `round` no longer counts once the processor answered.
    QCoro::Task<std::optional<QString>> createCardToken(std::optional<QString> publishableKey, Processor processor,
        AnswerRound::Ticket round, std::function<void(const QString&)> fail);

    // The sheet is gone: the fields are overwritten and emptied.
    void wipe();

Q_SIGNALS:
    void cardChanged();
    // A check's outcome changed, which the action bar follows.
    void changed();
    // The focus moves to "expiry" or "cvc".
    void focusRequested(const QString& field);

private:
    void onCardNumberChanged();
    void onExpiryChanged();
    void onCvcChanged();

    std::function<AppLocalizations&()> texts_;
    std::function<QDate()> today_;
    QString cardNumber_;
    QString expiry_;
    QString cvc_;
    CardType cardType_ = CardType::unknown;
    bool isCardNumberValid_ = false;
    bool isExpiryValid_ = false;
    bool isCvcValid_ = false;
    bool cardNumberFocused_ = false;
    bool expiryFocused_ = false;
    bool cvcFocused_ = false;
};

} // namespace quorval
