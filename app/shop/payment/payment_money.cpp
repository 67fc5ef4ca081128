/*
 * Compares, rounds and prints amounts held in whole cents, with integer arithmetic up to the
 * formatAud call.
 */
#include "shop/payment/payment_money.h"

#include "core/money_format.h"

namespace quorval {

bool balanceCovers(std::int64_t balance, std::int64_t amount, int percent)
{
    return balance * 100 >= amount * (100 - percent);
}

std::int64_t cashbackCents(std::int64_t amount, int percent)
{
    // Adding 50 before the division rounds halves up: 5 percent of 1990 is 9950, plus 50 is 10000,
    // giving 100.
    return (amount * percent + 50) / 100;
}

QString centsAsDollars(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Unsigned subtraction gives the magnitude even of the smallest int64, whose plain negation
    // would overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString audAmountText(std::int64_t cents)
{
    return formatAud(double(cents));
}

} // namespace quorval
