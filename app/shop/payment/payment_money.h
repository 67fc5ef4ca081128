#pragma once

// The sheet's money rules, in whole cents: no real number decides whether
// a balance suffices or how much comes back.

#include <QString>

#include <cstdint>

namespace quorval {

// Whether `balance` pays `amount` less `percent` off:
// balance x 100 >= amount x (100 - percent).
bool balanceCovers(std::int64_t balance, std::int64_t amount, int percent);
// `percent` of `amount`, rounded to the nearest cent (halves up).
std::int64_t cashbackCents(std::int64_t amount, int percent);
// The amount in dollars with exactly two decimals, sign kept ("-1.05").
QString centsAsDollars(std::int64_t cents);
// formatAud of whole cents.
QString audAmountText(std::int64_t cents);

} // namespace quorval
