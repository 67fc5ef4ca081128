#pragma once

#include "ui/messenger/modal_route.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorval {

// Opens the payment sheet for a plan (with "quantity"), its total and the
// balance that may pay it (cents), on the window of `view`. Null when there
// is no window to show it on.
ModalRoute* openPaymentSheet(
    QQuickItem* view, const QVariantMap& product, double amount, double availableBalance, int quantity);

// The result map of a completed payment; none for every other way out.
QCoro::Task<std::optional<QVariantMap>> openPaymentScreen(
    QQuickItem* view, QVariantMap product, double amount, double availableBalance, int quantity);

// The QML singleton "PaymentSheets": the purchase entry's way to the sheet;
// the route's then(callback) hands over the result (null when none).
class PaymentSheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PaymentSheets* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE quorval::ModalRoute* open(
        QQuickItem* view, const QVariantMap& product, double amount, double availableBalance, int quantity);

private:
    PaymentSheets() = default;
};

} // namespace quorval
