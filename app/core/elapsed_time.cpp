#include "core/elapsed_time.h"

namespace quorval {

DateTime nowUtc()
{
    return DateTime::nowUtc();
}

std::chrono::microseconds elapsedSince(const DateTime& moment)
{
    // A DateTime holds the instant itself; its zone flag only decides how it
    // is written, so local and UTC values subtract alike.
    return currentTime() - moment.time;
}

} // namespace quorval
