#pragma once

// The wall-clock helpers that the orders, the wallet and the membership
// card share. Both read currentTime() (core/utc_date.h), which tests
// replace with DateClockOverride.

#include "core/utc_date.h"

#include <chrono>

namespace quorval {

// The current time in UTC.
DateTime nowUtc();

// From `moment` to now; negative when the moment lies in the future (a
// client clock behind the server's).
std::chrono::microseconds elapsedSince(const DateTime& moment);

} // namespace quorval
