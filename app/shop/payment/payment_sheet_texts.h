#pragma once

#include "l10n/app_localizations.h"
#include "shop/payment/payment_state.h"

#include <QQuickItem>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The payment sheet's words: its message set (the view's language, English
// without a view) and the texts it shows for the flow's state: the title,
// the action bar's labels, the error panel, the waiting panels' notes and
// the QR panel's instruction. Read whenever the view asks, so that they
// follow a language change.
class PaymentSheetTexts {
public:
    explicit PaymentSheetTexts(std::function<QQuickItem*()> view);

    AppLocalizations& messages();

    QString title(PaymentState state);
    // The primary button: the step's action, or the countdown while waiting.
    QString primaryLabel(PaymentState state, int secondsToNextCheck);
    QString leaveLabel(PaymentState state);
    // The error panel: the flow's message, else the generic failure.
    QString errorText(const std::optional<QString>& message);
    QString checkTroubleText(bool checksFailing);
    QString qrInstruction(const QString& method);
    // The balance tile while the wallet's figures are not known.
    QString balanceNotKnownSubtitle(bool stillChecking);

private:
    std::function<QQuickItem*()> view_;
    std::unique_ptr<AppLocalizations> english_;
};

} // namespace quorval
