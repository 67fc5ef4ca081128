/*
 * Keeps the choice of payment method and the promo code, from typing through the backend check to
 * the applied discount. Typed text is shaped first, then checked under a ticket of the promo
 * round; an answer counts only while that ticket holds. The applied code and its discount change
 * together, and the balance and cashback texts are worked out from them on demand. Ending the
 * promo round also means clearing the busy flag, since a dropped answer returns without doing so.
 */
#include "shop/payment/payment_method_choice.h"

#include "api/api_client.h"
#include "api/requests/promo_api.h"
#include "shop/payment/payment_errors.h"
#include "shop/payment/payment_money.h"

#include <QRegularExpression>

#include <stdexcept>

namespace quorval {

namespace {

// The methods that have a tile, in the table's order; "apple" is left out
// on this platform.
const QStringList& tiledMethods()
{
    static const QStringList methods
        = {PaymentMethodChoice::balanceMethod, PaymentMethodChoice::cardMethod, QStringLiteral("alipay"),
            PaymentMethodChoice::weChatMethod, QStringLiteral("klarna"), QStringLiteral("afterpay_clearpay"),
            QStringLiteral("au_becs_debit"), QStringLiteral("link"), QStringLiteral("zip")};
    return methods;
}

} // namespace

PaymentMethodChoice::PaymentMethodChoice(std::function<AppLocalizations&()> texts, QObject* parent)
    : QObject(parent)
    , texts_(std::move(texts))
{
}

// The result follows the order of paymentMethods_, not of the tile table, which only decides
// membership.
QStringList PaymentMethodChoice::offeredMethods() const
{
    QStringList offered;
    for (const QString& method : paymentMethods_)
        if (tiledMethods().contains(method))
            offered.append(method);
    return offered;
}

bool PaymentMethodChoice::balanceEnabled(std::int64_t availableBalance, std::int64_t amount) const
{
    return balanceCovers(availableBalance, amount, promoPercent());
}

QString PaymentMethodChoice::balanceSubtitle(std::int64_t availableBalance, std::int64_t amount) const
{
    if (!balanceEnabled(availableBalance, amount))
        return texts_().insufficientBalance();
    return texts_().balance() + QStringLiteral(": ") + audAmountText(availableBalance);
}

QString PaymentMethodChoice::promoAppliedLine() const
{
    return appliedPromoCode_ ? texts_().promoApplied(*appliedPromoCode_, promoPercent()) : QString();
}

QString PaymentMethodChoice::promoCashbackNote() const
{
    const int p = promoPercent();
    // Shown for 1 to 99 percent: a discount of 10 gives a note, while 0 and 100 give an empty
    // text.
    return appliedPromoCode_ && p > 0 && p < 100 ? texts_().promoCashbackPercent(p) : QString();
}

QString PaymentMethodChoice::qrCashbackText(std::int64_t amount) const
{
    const int p = promoPercent();
    if (!appliedPromoCode_ || p < 1 || p > 99)
        return {};
    return texts_().promoCashbackAmount(audAmountText(cashbackCents(amount, p)));
}

void PaymentMethodChoice::editPromo(const QString& typed)
{
    QString kept;
    for (const QChar c : typed)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    // Cut after the filter, so separators use up none of the eight places: "ab-12 cd34ef" becomes
    // "AB12CD34". With only ASCII letters left, upper-casing can't change the length.
    kept = kept.toUpper().left(8);
    if (kept == promoText_)
        return;
    promoText_ = kept;
    Q_EMIT changed();
}

QCoro::Task<> PaymentMethodChoice::applyPromoCode()
{
    // A copy of the text as it is now: edits made while the check runs don't alter which code gets
    // applied.
    const QString code = promoText_.trimmed().toUpper();
    static const QRegularExpression rule(QStringLiteral("^[A-Z0-9]{8}$"));
    if (!rule.match(code).hasMatch()) {
        promoError_ = texts_().promoCodeMustBe8Characters();
        Q_EMIT changed();
        co_return;
    }
    // One check at a time; a press during a running check sends nothing.
    if (isApplyingPromo_)
        co_return;
    Q_EMIT feedbackRequested();
    isApplyingPromo_ = true;
    promoError_.reset();
    Q_EMIT changed();
    const AnswerRound::Ticket round = promoRound_.ticket();
    try {
        auto checking = PromoApi(ApiClient::instance()).checkCode(code.toStdString());
        const ApiResponse<nlohmann::ordered_json> response = co_await std::move(checking);
        // Whoever ended the round has already reset the busy flag, and a newer check may be
        // running, so nothing is touched here.
        if (!round)
            co_return;
        if (response.code == response_code::sessionEnded) {
            // The session that asked is gone: nothing is told of its code.
        } else if (response.code != 0 || !response.data) {
            // A refused code also drops one applied earlier, so no old discount stays beside the
            // new error.
            appliedPromoCode_.reset();
            promoDiscount_.reset();
            promoError_ = promoFailureText(texts_(), response.code, QString::fromStdString(response.message));
        } else {
            std::optional<int> discount;
            const nlohmann::ordered_json& data = *response.data;
            // A missing or null discount still applies the code, with no percentage stored. A
            // value of 10 is taken as 10, while the string "10" throws and is handled below as a
            // failed check.
            if (const auto it = data.is_object() ? data.find("discount") : data.end();
                data.is_object() && it != data.end() && !it->is_null()) {
                if (!it->is_number_integer())
                    throw std::runtime_error("FormatException: the discount is not an integer");
                discount = int(it->get<std::int64_t>());
            }
            appliedPromoCode_ = code;
            promoDiscount_ = discount;
            promoError_.reset();
            // Without a clock no time is noted, and inRemoveGrace() is false.
            if (clock_)
                appliedAt_ = clock_->now();
        }
    } catch (const std::exception& error) {
        if (!round)
            co_return;
        appliedPromoCode_.reset();
        promoDiscount_.reset();
        promoError_ = mapPaymentException(texts_(), QString::fromUtf8(error.what()));
    }
    isApplyingPromo_ = false;
    Q_EMIT changed();
}

bool PaymentMethodChoice::inRemoveGrace() const
{
    // The bound is exclusive: at exactly removeGrace after applying, the grace is over.
    return clock_ && appliedAt_ && clock_->now() - *appliedAt_ < removeGrace;
}

// Clears the typed text along with the applied code, so the field starts empty again.
void PaymentMethodChoice::removePromoCode()
{
    Q_EMIT feedbackRequested();
    appliedPromoCode_.reset();
    promoDiscount_.reset();
    promoText_.clear();
    promoError_.reset();
    Q_EMIT changed();
}

void PaymentMethodChoice::endPromoCheck()
{
    // Ended before the flag is looked at, so a late answer is dropped; the typed and applied codes
    // stay, and listeners are told only if a check was running.
    promoRound_.end();
    if (!isApplyingPromo_)
        return;
    isApplyingPromo_ = false;
    Q_EMIT changed();
}

// Sends no changed() signal, so the caller has to tell the view.
void PaymentMethodChoice::reset()
{
    selectedMethod_.reset();
    paymentMethods_.clear();
    // A promo check still on its way belongs to the order being replaced.
    promoRound_.end();
    isApplyingPromo_ = false;
    promoError_.reset();
    // The card fields stay filled for the retry, and so does the code.
    if (!appliedPromoCode_) {
        // Text that was typed but never applied goes, as with a half-typed "AB12"; an applied code
        // keeps its text and its discount.
        promoDiscount_.reset();
        promoText_.clear();
    }
}

} // namespace quorval
