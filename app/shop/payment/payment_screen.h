#pragma once

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "shop/payment/card_checks.h"
#include "shop/payment/payment_card_form.h"
#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_leave.h"
#include "shop/payment/payment_method_choice.h"
#include "shop/payment/payment_order.h"
#include "shop/payment/payment_polling.h"
#include "shop/payment/payment_retry.h"
#include "shop/payment/payment_sheet_texts.h"
#include "shop/payment/payment_state.h"
#include "shop/payment/payment_status_check.h"
#include "shop/payment/payment_submission.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The payment sheet's face: the properties its view binds and the taps it
// hands in, over the parts of the payment flow: the order, the payment,
// the status checks with their polling, the retry and the leave, all on
// the flow's shared state, and the method panel with the promo code, the
// card form and the sheet's words for each state. It closes with the
// result after a completed payment. An answer counts only while the sheet
// is shown and only for the round that asked for it: a retry, a leave and
// an end state start a new one.
class PaymentScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaymentScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // Inputs, set before start().
    Q_PROPERTY(QVariantMap product READ product WRITE setProduct NOTIFY inputsChanged)
    Q_PROPERTY(double amount READ amountValue WRITE setAmount NOTIFY inputsChanged)
    Q_PROPERTY(double availableBalance READ availableBalanceValue WRITE setAvailableBalance NOTIFY inputsChanged)
    Q_PROPERTY(int quantity READ quantity WRITE setQuantity NOTIFY inputsChanged)

    Q_PROPERTY(quorval::PaymentStates::Value state READ state NOTIFY changed)
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QStringList paymentMethods READ paymentMethods NOTIFY changed)
    Q_PROPERTY(QStringList offeredMethods READ offeredMethods NOTIFY changed)
    Q_PROPERTY(QString selectedMethod READ selectedMethod NOTIFY changed)
    Q_PROPERTY(bool hasSelectedMethod READ hasSelectedMethod NOTIFY changed)
    Q_PROPERTY(QString paymentUrl READ paymentUrl NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int secondsToNextCheck READ secondsToNextCheck NOTIFY changed)
    // The status checks have failed for a minute: the panel says so.
    Q_PROPERTY(QString checkTroubleText READ checkTroubleText NOTIFY changed)
    Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    // The action bar.
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(QString leaveLabel READ leaveLabel NOTIFY changed)
    Q_PROPERTY(bool leaveEnabled READ leaveEnabled NOTIFY changed)
    // The balance tile.
    Q_PROPERTY(bool balanceEnabled READ balanceEnabled NOTIFY changed)
    // The wallet's figures are on their way: the balance tile waits, it has
    // not failed.
    Q_PROPERTY(bool balanceChecking READ balanceChecking NOTIFY changed)
    Q_PROPERTY(QString balanceSubtitle READ balanceSubtitle NOTIFY changed)
    // The promo section.
    Q_PROPERTY(QString promoText READ promoText NOTIFY changed)
    Q_PROPERTY(QString appliedPromoCode READ appliedPromoCodeText NOTIFY changed)
    Q_PROPERTY(bool hasAppliedPromo READ hasAppliedPromo NOTIFY changed)
    Q_PROPERTY(int promoPercent READ promoPercent NOTIFY changed)
    Q_PROPERTY(QString promoError READ promoErrorText NOTIFY changed)
    Q_PROPERTY(bool isApplyingPromo READ isApplyingPromo NOTIFY changed)
    Q_PROPERTY(QString promoAppliedLine READ promoAppliedLine NOTIFY changed)
    Q_PROPERTY(QString promoCashbackNote READ promoCashbackNote NOTIFY changed)
    Q_PROPERTY(QString qrCashbackText READ qrCashbackText NOTIFY changed)
    Q_PROPERTY(QString qrInstruction READ qrInstruction NOTIFY changed)
    // The card form.
    Q_PROPERTY(QString cardNumber READ cardNumber NOTIFY cardChanged)
    Q_PROPERTY(QString expiry READ expiry NOTIFY cardChanged)
    Q_PROPERTY(QString cvc READ cvc NOTIFY cardChanged)
    Q_PROPERTY(quorval::CardBrand::Type cardType READ cardType NOTIFY cardChanged)
    Q_PROPERTY(QString cardBrandName READ cardBrandName NOTIFY cardChanged)
    Q_PROPERTY(QColor cardBrandColor READ cardBrandColor NOTIFY cardChanged)
    Q_PROPERTY(int cvcMaxLength READ cvcMaxLength NOTIFY cardChanged)
    Q_PROPERTY(bool isCardNumberValid READ isCardNumberValid NOTIFY cardChanged)
    Q_PROPERTY(bool isExpiryValid READ isExpiryValid NOTIFY cardChanged)
    Q_PROPERTY(bool isCvcValid READ isCvcValid NOTIFY cardChanged)
    Q_PROPERTY(bool cardNumberFocused READ cardNumberFocused WRITE setCardNumberFocused NOTIFY cardChanged)
    Q_PROPERTY(bool expiryFocused READ expiryFocused WRITE setExpiryFocused NOTIFY cardChanged)
    Q_PROPERTY(bool cvcFocused READ cvcFocused WRITE setCvcFocused NOTIFY cardChanged)

public:
    using Json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds pollInterval = PaymentPolling::pollInterval;
    static constexpr std::chrono::milliseconds tickInterval = PaymentPolling::tickInterval;
    static constexpr std::chrono::milliseconds closeDelay {1'000};
    static constexpr int maxStatusChecks = PaymentPolling::maxStatusChecks;
    // The balance the sheet is opened with when the wallet's figures are
    // not known yet: it loads them.
    static constexpr std::int64_t balanceNotKnown = -1;
    // The card processor's prefix of publishable keys.
    static inline const QString publishableKeyPrefix = PaymentOrder::publishableKeyPrefix;

    using Inputs = PaymentInputs;

    explicit PaymentScreen(QObject* parent = nullptr);
    PaymentScreen(PaymentDependencies dependencies, QObject* parent = nullptr);
    ~PaymentScreen() override;

    // What states made from QML take; tests put theirs in.
    static void setDefaultDependencies(std::optional<PaymentDependencies> dependencies);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);

    QVariantMap product() const;
    void setProduct(const QVariantMap& product);
    double amountValue() const { return double(inputs_.amount); }
    void setAmount(double cents);
    double availableBalanceValue() const { return double(inputs_.availableBalance); }
    void setAvailableBalance(double cents);
    int quantity() const { return inputs_.quantity; }
    void setQuantity(int quantity);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    PaymentState state() const { return flow_.state(); }
    QString stateName() const { return paymentStateText(state()); }
    QString title() { return words_.title(state()); }
    QString amountText() const;
    QStringList paymentMethods() const { return choice_.paymentMethods(); }
    // The methods the panel shows a tile for, in the order's order.
    QStringList offeredMethods() const { return choice_.offeredMethods(); }
    QString selectedMethod() const { return choice_.selectedMethod(); }
    bool hasSelectedMethod() const { return choice_.hasSelectedMethod(); }
    const std::optional<QString>& orderId() const { return order_.id(); }
    const std::optional<QString>& publishableKey() const { return order_.publishableKey(); }
    const std::optional<std::int64_t>& paymentId() const { return payment_.id(); }
    QString paymentUrl() const { return payment_.url(); }
    const std::optional<QString>& errorMessage() const { return flow_.errorMessage(); }
    // The error panel's text: the message, else the generic failure text.
    QString errorText() { return words_.errorText(errorMessage()); }
    int secondsToNextCheck() const { return polling_.secondsToNextCheck(); }
    QString checkTroubleText() { return words_.checkTroubleText(polling_.checksFailing()); }
    int pollCount() const { return polling_.pollCount(); }
    bool isPolling() const { return polling_.isPolling(); }
    bool isCancelling() const { return leave_.isCancelling(); }
    int cancelFailures() const { return leave_.cancelFailures(); }
    bool isCompleted() const { return flow_.isCompleted(); }
    bool isOrderCreationRunning() const { return order_.isCreating(); }

    QString primaryLabel() { return words_.primaryLabel(state(), polling_.secondsToNextCheck()); }
    bool primaryEnabled() const;
    QString leaveLabel() { return words_.leaveLabel(state()); }
    bool leaveEnabled() const { return !isCancelling() && state() != PaymentState::success; }

    PaymentMethodChoice& methodChoice() { return choice_; }
    PaymentCardForm& cardForm() { return card_; }
    PaymentPolling& polling() { return polling_; }

    bool balanceEnabled() const
    {
        return inputs_.availableBalance >= 0 && choice_.balanceEnabled(inputs_.availableBalance, inputs_.amount);
    }
    bool balanceChecking() const { return inputs_.availableBalance < 0 && started_ && !walletLoadEnded_; }
    QString balanceSubtitle();

    QString promoText() const { return choice_.promoText(); }
    const std::optional<QString>& appliedPromoCode() const { return choice_.appliedPromoCode(); }
    QString appliedPromoCodeText() const { return appliedPromoCode().value_or(QString()); }
    bool hasAppliedPromo() const { return appliedPromoCode().has_value(); }
    const std::optional<int>& promoDiscount() const { return choice_.promoDiscount(); }
    // The percentage, 0 when absent.
    int promoPercent() const { return choice_.promoPercent(); }
    const std::optional<QString>& promoError() const { return choice_.promoError(); }
    QString promoErrorText() const { return promoError().value_or(QString()); }
    bool isApplyingPromo() const { return choice_.isApplyingPromo(); }
    QString promoAppliedLine() { return choice_.promoAppliedLine(); }
    QString promoCashbackNote() { return choice_.promoCashbackNote(); }
    QString qrCashbackText() { return choice_.qrCashbackText(inputs_.amount); }
    QString qrInstruction() { return words_.qrInstruction(selectedMethod()); }

    QString cardNumber() const { return card_.cardNumber(); }
    QString expiry() const { return card_.expiry(); }
    QString cvc() const { return card_.cvc(); }
    CardType cardType() const { return card_.cardType(); }
    QString cardBrandName() const { return card_.cardBrandName(); }
    QColor cardBrandColor() const { return card_.cardBrandColor(); }
    int cvcMaxLength() const { return card_.cvcMaxLength(); }
    bool isCardNumberValid() const { return card_.isCardNumberValid(); }
    bool isExpiryValid() const { return card_.isExpiryValid(); }
    bool isCvcValid() const { return card_.isCvcValid(); }
    bool cardNumberFocused() const { return card_.cardNumberFocused(); }
    void setCardNumberFocused(bool focused) { card_.setCardNumberFocused(focused); }
    bool expiryFocused() const { return card_.expiryFocused(); }
    void setExpiryFocused(bool focused) { card_.setExpiryFocused(focused); }
    bool cvcFocused() const { return card_.cvcFocused(); }
    void setCvcFocused(bool focused) { card_.setCvcFocused(focused); }

    // The result the sheet closes with after a completed payment.
    Json paymentResult() const;

    // The view's edits: each takes what the field holds after the edit and
    // keeps it shaped by the field's filters; the view shows the property.
    Q_INVOKABLE void editCardNumber(const QString& text) { card_.editCardNumber(text); }
    Q_INVOKABLE void editExpiry(const QString& text) { card_.editExpiry(text); }
    Q_INVOKABLE void editCvc(const QString& text) { card_.editCvc(text); }
    Q_INVOKABLE void editPromo(const QString& text) { choice_.editPromo(text); }

    // Opening: the order is created while the sheet opens.
    Q_INVOKABLE void start();
    // A tap on an enabled method tile.
    Q_INVOKABLE void selectMethod(const QString& method);
    // The action bar.
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void leave();
    // The promo section's apply button and its keyboard submit.
    Q_INVOKABLE void applyPromo();
    // The remove button: through its throttle, and not within a second of
    // the code's being applied.
    Q_INVOKABLE void tapRemovePromo();
    void removePromoCode() { choice_.removePromoCode(); }
    static constexpr std::chrono::milliseconds promoRemoveGrace = PaymentMethodChoice::removeGrace;
    // The sheet is gone: nothing after a wait shows, changes or closes.
    Q_INVOKABLE void dispose();
    bool isMounted() const { return !flow_.sheet().isClosed(); }

    QCoro::Task<> startOrder() { return order_.start(); }
    QCoro::Task<> createOrder() { return order_.create(); }
    QCoro::Task<> submitPayment(std::optional<QString> cardToken = std::nullopt)
    {
        return payment_.submit(std::move(cardToken));
    }
    QCoro::Task<> submitCardPayment() { return payment_.submitCard(); }
    QCoro::Task<std::optional<QString>> createCardToken() { return payment_.createCardToken(); }
    QCoro::Task<> checkPaymentStatus() { return status_.check(); }
    QCoro::Task<> retryPayment() { return retry_.run(); }
    QCoro::Task<> leavePayment() { return leave_.run(); }
    QCoro::Task<> applyPromoCode() { return choice_.applyPromoCode(); }
    void pollTick();

Q_SIGNALS:
    void viewChanged();
    void inputsChanged();
    void changed();
    void cardChanged();
    // The sheet closes: with the result map after a completed payment,
    // with none on every other way out.
    void closeRequested(const QVariant& result);
    // The sheet closes and the method-unavailable dialog shows.
    void methodUnavailable();
    // The focus moves to "expiry" or "cvc".
    void focusRequested(const QString& field);
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();
    // The running order creation ended.
    void orderCreationEnded();
    // The running payment request ended.
    void paymentRequestEnded();

private:
    AppLocalizations& texts();
    QCoro::Task<> loadWalletFigures();
    // The sheet closes with the result a second after a completed payment.
    void closeWhenPaid();
    void closeWith(const QVariant& result);

    QPointer<QQuickItem> view_;
    // Before the parts that read it: the dependencies, the rounds and the
    // state.
    PaymentFlow flow_;
    PaymentSheetTexts words_;
    Inputs inputs_;
    bool started_ = false;
    bool walletLoadEnded_ = false;

    PaymentMethodChoice choice_;
    PaymentCardForm card_;
    PaymentPolling polling_;
    PaymentOrder order_;
    PaymentSubmission payment_;
    PaymentStatusCheck status_;
    PaymentLeave leave_;
    PaymentRetry retry_;
    std::unique_ptr<ClockTimer> closeTimer_;
};

} // namespace quorval
