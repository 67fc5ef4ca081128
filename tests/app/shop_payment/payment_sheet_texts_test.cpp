// The payment sheet's words for each state of its flow, in the view's
// language and in English without a view.

#include "core/app_locale.h"
#include "l10n/localization_scope.h"
#include "shop/payment/payment_sheet_texts.h"

#include <gtest/gtest.h>

namespace {

using quorval::AppLocale;
using quorval::AppLocalizations;
using quorval::PaymentSheetTexts;
using quorval::PaymentState;

// Runs the same table twice over one words object, first with no view, where the English messages
// are expected, then with the view inside a German scope.
TEST(PaymentSheetTexts, EachStateHasItsTitleAndLabelsInTheViewsLanguage)
{
    struct Case {
        PaymentState state;
        QString (AppLocalizations::*title)() const;
        QString (AppLocalizations::*leave)() const;
    };
    const Case cases[] = {
        {PaymentState::selectMethod, &AppLocalizations::selectPaymentMethod, &AppLocalizations::cancel},
        {PaymentState::processing, &AppLocalizations::processing, &AppLocalizations::cancel},
        {PaymentState::cardInput, &AppLocalizations::enterCardDetails, &AppLocalizations::cancel},
        {PaymentState::qrCode, &AppLocalizations::scanToPay, &AppLocalizations::cancel},
        {PaymentState::redirecting, &AppLocalizations::redirecting, &AppLocalizations::cancel},
        {PaymentState::polling, &AppLocalizations::confirmingPayment, &AppLocalizations::cancel},
        {PaymentState::success, &AppLocalizations::paymentSuccessful, &AppLocalizations::cancel},
        {PaymentState::error, &AppLocalizations::paymentFailed, &AppLocalizations::close},
    };
    quorval::LocalizationScope scope;
    scope.setLocaleName(QStringLiteral("de"));
    QQuickItem view;
    QQuickItem* shown = nullptr;
    // The lambda captures the pointer by reference, so setting it later switches this same object
    // from no view to a view without building it again.
    PaymentSheetTexts words([&shown] { return shown; });
    const auto english = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    for (const bool inView : {false, true}) {
        if (inView) {
            view.setParentItem(&scope);
            shown = &view;
        }
        // The expected messages are picked afresh in each pass, and in the second only after the
        // view has joined the scope.
        const AppLocalizations& t = inView ? *scope.messages() : *english;
        for (const Case& c : cases) {
            // A failure inside the loop then prints the state's number, as the expectations alone
            // don't tell which row failed.
            SCOPED_TRACE(int(c.state));
            EXPECT_EQ(words.title(c.state), (t.*c.title)());
            EXPECT_EQ(words.leaveLabel(c.state), (t.*c.leave)());
        }
        // The seconds passed in must reach the label: 12 has to give the same text as
        // pleaseWaitSeconds(12).
        EXPECT_EQ(words.primaryLabel(PaymentState::qrCode, 12), t.pleaseWaitSeconds(12));
        EXPECT_EQ(words.primaryLabel(PaymentState::error, 0), t.tryAgain());
        // With no text the general failure message stands in; a text from the flow comes through
        // unchanged in both languages.
        EXPECT_EQ(words.errorText(std::nullopt), t.couldNotCompletePayment());
        EXPECT_EQ(words.errorText(QStringLiteral("As the flow said")), QStringLiteral("As the flow said"));
        EXPECT_EQ(words.qrInstruction(QStringLiteral("wechat_pay")), t.openWeChatToScan());
        EXPECT_EQ(words.qrInstruction(QStringLiteral("alipay")), t.scanWithPhoneToCompletePayment());
        EXPECT_TRUE(words.checkTroubleText(false).isEmpty());
        EXPECT_EQ(words.balanceNotKnownSubtitle(true), t.paymentBalanceChecking());
    }
    // Guards the comparisons above: had the scope served English messages, both sides would still
    // have matched.
    EXPECT_NE(words.title(PaymentState::error), english->paymentFailed());
    // A visual parent doesn't own its item, so the view is detached here while both stack objects
    // still live.
    view.setParentItem(nullptr);
}

} // namespace
