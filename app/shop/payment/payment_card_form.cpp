/*
 * Holds the card fields as they are typed and turns them into a token. Each edit is formatted,
 * stored if it differs, announced, then checked; a changed verdict is announced again, and a full
 * number or expiry asks for the next field. createCardToken() copies the fields into a request,
 * waits for the processor and either returns the token or reports one error through `fail`. wipe()
 * overwrites the fields in place.
 */
#include "shop/payment/payment_card_form.h"

#include "core/secret_wipe.h"

#include "shop/payment/card_token_client.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_logging.h"

#include <QScopeGuard>
#include <QStringList>

namespace quorval {

// Both functions are called at each use rather than once, so a change of language or date takes
// effect while the form is open.
PaymentCardForm::PaymentCardForm(
    std::function<AppLocalizations&()> texts, std::function<QDate()> today, QObject* parent)
    : QObject(parent)
    , texts_(std::move(texts))
    , today_(std::move(today))
{
}

QString PaymentCardForm::cardBrandName() const
{
    const CardBrandRow* row = cardBrandRow(cardType_);
    return row ? row->name : QString();
}

// An unknown brand gives a default QColor, which isValid() reports as invalid.
QColor PaymentCardForm::cardBrandColor() const
{
    const CardBrandRow* row = cardBrandRow(cardType_);
    return row ? row->color : QColor();
}

// An empty result means one of two things: `fail` was called once with the reason, or the round
// ended during the wait and nothing was told.
QCoro::Task<std::optional<QString>> PaymentCardForm::createCardToken(std::optional<QString> publishableKey,
    Processor processor, AnswerRound::Ticket round, std::function<void(const QString&)> fail)
{
    if (!publishableKey) {
        fail(texts_().paymentConfigurationError());
        co_return std::nullopt;
    }
    CardDetails card;
    // The request's copies share these texts (made here, not the form's):
    // overwritten in place once the request is over, however it ends, so
    // none of them keeps the digits.
    const auto wipeCard = qScopeGuard([&card] {
        wipeSecret(card.number);
        wipeSecret(card.cvc);
    });
    card.number = digitsOf(cardNumber_);
    // An expiry still without its slash, such as "12", gives one part and stops here before
    // anything is sent.
    const QStringList parts = expiry_.split(QLatin1Char('/'));
    if (parts.size() != 2) {
        fail(texts_().invalidExpiryDate());
        co_return std::nullopt;
    }
    card.expMonth = parts[0].trimmed();
    card.expYear = parts[1].trimmed();
    // The form holds two digits and the request wants four: "31" becomes "2031".
    if (card.expYear.size() == 2)
        card.expYear.prepend(QStringLiteral("20"));
    // A copy of its own: trimmed() hands back the form's own text when
    // there is nothing to trim, and the wipe below must leave that alone.
    const QString cvc = cvc_.trimmed();
    card.cvc = QString(cvc.constData(), cvc.size());
    qCInfo(lcPayment).noquote() << "[Payment] createStripeToken: submitting card to Stripe";
    const CardTokenClient client(processor.origin, processor.clock, processor.limit);
    auto requesting = client.createToken(*publishableKey, card);
    const CardTokenOutcome outcome = co_await std::move(requesting);
    // Comes before anything of the form is used again: an answer for a round that has ended is
    // dropped, token included, without a call to `fail`.
    if (!round)
        co_return std::nullopt;
    if (outcome.statusCode)
        qCInfo(lcPayment).noquote() << "[Payment] createStripeToken response: statusCode="
                + QString::number(*outcome.statusCode);
    switch (outcome.kind) {
    case CardTokenOutcome::Kind::token:
        co_return outcome.token;
    case CardTokenOutcome::Kind::refused: {
        // The processor's own words are shown when it gave some; the general text fills in for an
        // empty message.
        const QString message = outcome.message.isEmpty() ? texts_().failedToProcessCard() : outcome.message;
        qCWarning(lcPayment).noquote() << "[Payment] createStripeToken error: " + message;
        fail(message);
        co_return std::nullopt;
    }
    case CardTokenOutcome::Kind::failed:
        break;
    }
    // Only the `failed` kind gets here, as the other two have returned. The limit is counted in
    // milliseconds: 30000 is logged as 30 s.
    qCWarning(lcPayment).noquote() << "[Payment] createStripeToken error: "
            + (outcome.timedOut ? QStringLiteral("no answer within %1 s").arg(processor.limit.count() / 1000)
                                : outcome.message);
    AppLocalizations& t = texts_();
    // A timeout has a text of its own; other failures go through the mapping, so the raw transport
    // text is logged but not handed on as it is.
    const QString reason = outcome.timedOut ? t.requestTimedOut() : mapPaymentException(t, outcome.message);
    fail(t.failedToProcessCard() + QStringLiteral(": ") + reason);
    co_return std::nullopt;
}

void PaymentCardForm::wipe()
{
    // In place: the view's copies share these texts.
    wipeSecret(cardNumber_);
    wipeSecret(expiry_);
    wipeSecret(cvc_);
}

// Compares the formatted text, so typing a letter changes nothing and sends no signal. The same
// test ends the round trip when the view hands the formatted text back. The text is stored before
// the signal, so that listeners read the new value.
void PaymentCardForm::editCardNumber(const QString& typed)
{
    const QString shown = formatCardNumber(typed).text;
    if (shown == cardNumber_)
        return;
    cardNumber_ = shown;
    Q_EMIT cardChanged();
    onCardNumberChanged();
}

void PaymentCardForm::editExpiry(const QString& typed)
{
    const QString shown = formatExpiry(typed).text;
    if (shown == expiry_)
        return;
    expiry_ = shown;
    Q_EMIT cardChanged();
    onExpiryChanged();
}

void PaymentCardForm::editCvc(const QString& typed)
{
    // Cut to the length allowed at the time of the edit.
    const QString shown = digitsOf(typed).left(cvcMaxLength());
    if (shown == cvc_)
        return;
    cvc_ = shown;
    Q_EMIT cardChanged();
    onCvcChanged();
}

void PaymentCardForm::onCardNumberChanged()
{
    const QString digits = digitsOf(cardNumber_);
    const CardType brand = detectCardType(digits);
    const bool valid = luhnValid(digits) && digits.size() >= 13;
    // Tells `changed` only when the brand or the verdict differs, not at every digit; the text
    // itself was already announced by the edit.
    if (brand != cardType_ || valid != isCardNumberValid_) {
        cardType_ = brand;
        isCardNumberValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
    // Sixteen digits are the most the formatter keeps, so the field is full. The focus test keeps
    // a number filled in from elsewhere from moving the user.
    if (digits.size() >= 16 && cardNumberFocused_)
        Q_EMIT focusRequested(QStringLiteral("expiry"));
}

void PaymentCardForm::onExpiryChanged()
{
    // Asked anew at each edit, so a form left open past the end of a month is checked against the
    // new one.
    const QDate today = today_();
    const bool valid = expiryValid(expiry_, today.year(), today.month());
    if (valid != isExpiryValid_) {
        isExpiryValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
    // Five characters are a full "MM/YY". The focus moves on whether or not the date is valid.
    if (expiry_.size() == 5 && expiryFocused_)
        Q_EMIT focusRequested(QStringLiteral("cvc"));
}

void PaymentCardForm::onCvcChanged()
{
    // The length is judged by the current brand: four digits for amex, three otherwise.
    const bool valid = cvcValid(cvc_, cardType_);
    if (valid != isCvcValid_) {
        isCvcValid_ = valid;
        Q_EMIT cardChanged();
        Q_EMIT changed();
    }
}

// The three focus setters ignore a repeated value, so a view that reports the same state twice
// causes one signal. The flags also decide whether a full field may ask for the next one.
void PaymentCardForm::setCardNumberFocused(bool focused)
{
    if (cardNumberFocused_ == focused)
        return;
    cardNumberFocused_ = focused;
    Q_EMIT cardChanged();
}

void PaymentCardForm::setExpiryFocused(bool focused)
{
    if (expiryFocused_ == focused)
        return;
    expiryFocused_ = focused;
    Q_EMIT cardChanged();
}

void PaymentCardForm::setCvcFocused(bool focused)
{
    if (cvcFocused_ == focused)
        return;
    cvcFocused_ = focused;
    Q_EMIT cardChanged();
}

} // namespace quorval
