#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorval {

// Every money text of the app: the currency's label from AppConstants, then
// the amount in cents / 100 with exactly two decimals, no grouping and the
// sign kept (-500 is "A$-5.00").
QString formatAud(double cents);
QString formatUsd(double cents);

// The same for views: `Money.formatAud(cents)`.
class Money : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Money* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString formatAud(double cents) const { return quorval::formatAud(cents); }
    Q_INVOKABLE QString formatUsd(double cents) const { return quorval::formatUsd(cents); }

private:
    Money() = default;
};

} // namespace quorval
