#include "core/money_format.h"

#include "core/app_constants.h"

#include <QQmlEngine>

namespace quorval {

namespace {

QString amountText(double cents)
{
    // No locale: the digits and the point are the same in every language.
    return QString::number(cents / 100.0, 'f', 2);
}

} // namespace

QString formatAud(double cents)
{
    return AppConstants::audLabel + amountText(cents);
}

QString formatUsd(double cents)
{
    return AppConstants::usdLabel + amountText(cents);
}

Money* Money::create(QQmlEngine*, QJSEngine*)
{
    auto* money = new Money;
    QQmlEngine::setObjectOwnership(money, QQmlEngine::JavaScriptOwnership);
    return money;
}

} // namespace quorval
