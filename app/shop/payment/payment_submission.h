#pragma once

#include "shop/payment/payment_card_form.h"
#include "shop/payment/payment_flow.h"
#include "shop/payment/payment_method_choice.h"
#include "shop/payment/payment_order.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

namespace quorval {

// The payment for the sheet's order: POST /payment with the chosen method,
// the code and a card's token, and what its answer leads to (completed, a
// payment address to open or show, the status polling); an answer lost on
// the way is settled by the order's status, never told as failed.
class PaymentSubmission : public QObject {
    Q_OBJECT

public:
    PaymentSubmission(PaymentFlow& flow, PaymentOrder& order, PaymentMethodChoice& choice, PaymentCardForm& card);

    const std::optional<std::int64_t>& id() const { return id_; }
    QString url() const { return url_.value_or(QString()); }
    // A POST /payment went out for this order.
    bool wasSent() const { return sent_; }
    // POST /payment is on its way: a leave waits for its answer.
    bool isRunning() const { return running_; }
    // The payment's answer, come after a leave, said it was paid.
    bool paidAtSubmission() const { return paidAtSubmission_; }
    // A new order: no payment yet.
    void reset();

    QCoro::Task<> submit(std::optional<QString> cardToken = std::nullopt);
    // The card's token first, then the payment with it.
    QCoro::Task<> submitCard();
    QCoro::Task<std::optional<QString>> createCardToken();

Q_SIGNALS:
    // The running payment request ended.
    void requestEnded();

private:
    QCoro::Task<> settleLost(QString orderId, AnswerRound::Ticket round);
    void showUrl();
    void startPolling();

    PaymentFlow& flow_;
    PaymentOrder& order_;
    PaymentMethodChoice& choice_;
    PaymentCardForm& card_;
    std::optional<std::int64_t> id_;
    std::optional<QString> url_;
    bool sent_ = false;
    bool running_ = false;
    bool paidAtSubmission_ = false;
};

} // namespace quorval
