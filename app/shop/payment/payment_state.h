#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The payment flow's states, as the sheet's view reads them.
class PaymentStates : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaymentState)
    QML_UNCREATABLE("An enumeration")
public:
    enum class Value { selectMethod, processing, cardInput, qrCode, redirecting, polling, success, error };
    Q_ENUM(Value)
};
using PaymentState = PaymentStates::Value;

// "_PaymentState." and the value's name.
QString paymentStateText(PaymentState state);

} // namespace quorval
