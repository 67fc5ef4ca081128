#pragma once

// How the purchase entry opens the payment sheet. The shop hands it the
// order and awaits how the sheet closed; the sheet itself is
// PaymentSheet.qml, and tests put in a launcher of their own.

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorval {

// What the payment sheet is opened with (one-time payments only).
struct PaymentRequest {
    // The order map: a copy of the plan with "quantity" set.
    QVariantMap product;
    // The total in cents: unit price times quantity.
    double amount = 0.0;
    double availableBalance = 0.0;
    int quantity = 1;
};

// The map the sheet closes with after a completed payment: "success",
// "order_id", "payment_id", "payment_method", "cashback_credited".
using PaymentResult = QVariantMap;

class PaymentLauncher {
public:
    virtual ~PaymentLauncher() = default;
    // The sheet over the page of `context`; none when it closed without a
    // result or could not be shown.
    virtual QCoro::Task<std::optional<PaymentResult>> openPaymentScreen(
        QPointer<QQuickItem> context, PaymentRequest request)
        = 0;
};

// The sheet every purchase opens. Its root is a ModalRoute taking the
// properties product, amount, availableBalance and quantity, and closing
// with the result map or none.
inline const QUrl kPaymentSheetUrl {QStringLiteral("qrc:/Quorval/Shop/PaymentSheet.qml")};

// Opens `sheet` in a modal route that neither a tap beside it nor a drag
// dismisses: only the sheet decides when it closes.
class SheetPaymentLauncher : public PaymentLauncher {
public:
    explicit SheetPaymentLauncher(QUrl sheet = kPaymentSheetUrl);
    QCoro::Task<std::optional<PaymentResult>> openPaymentScreen(
        QPointer<QQuickItem> context, PaymentRequest request) override;

private:
    QUrl sheet_;
};

} // namespace quorval
