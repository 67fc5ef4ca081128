/*
 * Turns the payment state and a few flags into the sheet's visible texts. Each method looks up the
 * message set anew through messages() and keeps no text, so the next read after a language change
 * gives the new words.
 */
#include "shop/payment/payment_sheet_texts.h"

#include "core/app_locale.h"
#include "shop/payment/payment_method_choice.h"

namespace quorval {

PaymentSheetTexts::PaymentSheetTexts(std::function<QQuickItem*()> view)
    : view_(std::move(view))
{
}

AppLocalizations& PaymentSheetTexts::messages()
{
    // The view is asked for on each call, so one that is set or replaced later is picked up. An
    // empty function and a null view both lead to the English set.
    QQuickItem* view = view_ ? view_() : nullptr;
    if (AppLocalizations* found = view ? AppLocalizations::forContext(view) : nullptr)
        return *found;
    // Built on first need and then kept, so the returned reference stays valid as long as this
    // object lives.
    if (!english_)
        english_ = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english_;
}

QString PaymentSheetTexts::title(PaymentState state)
{
    AppLocalizations& t = messages();
    switch (state) {
    case PaymentState::selectMethod:
        return t.selectPaymentMethod();
    case PaymentState::processing:
        return t.processing();
    case PaymentState::cardInput:
        return t.enterCardDetails();
    case PaymentState::qrCode:
        return t.scanToPay();
    case PaymentState::redirecting:
        return t.redirecting();
    case PaymentState::polling:
        return t.confirmingPayment();
    case PaymentState::success:
        return t.paymentSuccessful();
    case PaymentState::error:
        return t.paymentFailed();
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets the
    // compiler warn when a new state gets no title.
    return {};
}

QString PaymentSheetTexts::primaryLabel(PaymentState state, int secondsToNextCheck)
{
    AppLocalizations& t = messages();
    switch (state) {
    case PaymentState::selectMethod:
        return t.continueLabel();
    case PaymentState::cardInput:
        return t.payNow();
    case PaymentState::qrCode:
    case PaymentState::redirecting:
    case PaymentState::polling:
        return t.pleaseWaitSeconds(secondsToNextCheck);
    case PaymentState::error:
        return t.tryAgain();
    case PaymentState::processing:
    // After success the button keeps the processing label, although the title already reports the
    // successful payment.
    case PaymentState::success:
        return t.processing();
    }
    return {};
}

QString PaymentSheetTexts::leaveLabel(PaymentState state)
{
    return state == PaymentState::error ? messages().close() : messages().cancel();
}

QString PaymentSheetTexts::errorText(const std::optional<QString>& message)
{
    // Only an absent message gets the generic text; one that is present but empty is returned as
    // it is.
    return message.value_or(messages().couldNotCompletePayment());
}

QString PaymentSheetTexts::checkTroubleText(bool checksFailing)
{
    return checksFailing ? messages().paymentStatusCheckFailing() : QString();
}

QString PaymentSheetTexts::qrInstruction(const QString& method)
{
    return method == PaymentMethodChoice::weChatMethod ? messages().openWeChatToScan()
                                                       : messages().scanWithPhoneToCompletePayment();
}

QString PaymentSheetTexts::balanceNotKnownSubtitle(bool stillChecking)
{
    return stillChecking ? messages().paymentBalanceChecking() : messages().paymentBalanceUnavailable();
}

} // namespace quorval
