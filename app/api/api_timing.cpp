#include "api/api_timing.h"

#include <QDateTime>

namespace quorval {

std::int64_t ApiTiming::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace quorval
