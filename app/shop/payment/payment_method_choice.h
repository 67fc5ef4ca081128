#pragma once

#include "core/answer_round.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The method panel's state: the methods the order offers, the one chosen,
// the balance tile, and the promo code with its check against the backend.
// A check still on its way when the order is replaced counts for nothing.
class PaymentMethodChoice : public QObject {
    Q_OBJECT

public:
    static inline const QString balanceMethod = QStringLiteral("balance");
    static inline const QString cardMethod = QStringLiteral("card");
    static inline const QString weChatMethod = QStringLiteral("wechat_pay");

    // `texts`: the sheet's texts, read when a text is needed.
    explicit PaymentMethodChoice(std::function<AppLocalizations&()> texts, QObject* parent = nullptr);

    // The order's "payment_methods".
    void setPaymentMethods(QStringList methods) { paymentMethods_ = std::move(methods); }
    QStringList paymentMethods() const { return paymentMethods_; }
    // The methods the panel shows a tile for, in the order's order.
    QStringList offeredMethods() const;
    void choose(const QString& method) { selectedMethod_ = method; }
    const std::optional<QString>& chosen() const { return selectedMethod_; }
    QString selectedMethod() const { return selectedMethod_.value_or(QString()); }
    bool hasSelectedMethod() const { return selectedMethod_ && !selectedMethod_->isEmpty(); }

    // The balance tile: whether the balance pays the (discounted) amount.
    bool balanceEnabled(std::int64_t availableBalance, std::int64_t amount) const;
    QString balanceSubtitle(std::int64_t availableBalance, std::int64_t amount) const;

    // The promo input's edit: letters and digits only, upper case, 8 at most.
    void editPromo(const QString& typed);
    QCoro::Task<> applyPromoCode();
    void removePromoCode();
    // Within a second of a code's being applied a tap on Remove is the rest
    // of the burst that began on Apply in the same place, not a choice.
    static constexpr std::chrono::milliseconds removeGrace {1'000};
    void setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }
    bool inRemoveGrace() const;
    // The discount the payment's answer reports.
    void setPromoDiscount(int percent) { promoDiscount_ = percent; }

    QString promoText() const { return promoText_; }
    const std::optional<QString>& appliedPromoCode() const { return appliedPromoCode_; }
    const std::optional<int>& promoDiscount() const { return promoDiscount_; }
    // The percentage, 0 when absent.
    int promoPercent() const { return promoDiscount_.value_or(0); }
    const std::optional<QString>& promoError() const { return promoError_; }
    bool isApplyingPromo() const { return isApplyingPromo_; }
    QString promoAppliedLine() const;
    QString promoCashbackNote() const;
    // The QR panel's cashback line for `amount`.
    QString qrCashbackText(std::int64_t amount) const;

    // A new order: nothing chosen, a running check dropped; a code already
    // applied stays, to be paid with the new order as with the first.
    void reset();
    // The payment goes with the code applied by now: a check still on its
    // way counts for nothing.
    void endPromoCheck();
    // The sheet is gone: no check's answer counts any more.
    void close() { promoRound_.close(); }

Q_SIGNALS:
    void changed();
    void feedbackRequested();

private:
    std::function<AppLocalizations&()> texts_;
    QStringList paymentMethods_;
    std::optional<QString> selectedMethod_;

    QString promoText_;
    std::optional<QString> appliedPromoCode_;
    std::optional<int> promoDiscount_;
    std::optional<QString> promoError_;
    bool isApplyingPromo_ = false;
    std::shared_ptr<Clock> clock_;
    std::optional<std::chrono::milliseconds> appliedAt_;
    // The promo check's round: ended when a retry resets the promo code.
    AnswerRound promoRound_;
};

} // namespace quorval
