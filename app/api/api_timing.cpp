/*
 * Reads the system's wall and steady clocks for ApiTiming, both as whole milliseconds.
 */
#include "api/api_timing.h"

#include <QDateTime>

#include <chrono>

namespace quorval {

std::int64_t ApiTiming::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t ApiTiming::monotonicMs() const
{
    // The starting point is unspecified, so only differences between two readings mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace quorval
