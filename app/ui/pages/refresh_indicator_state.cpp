/*
 * Tracks one pull from dragStarted through pulled to released. An armed release sets refreshing,
 * which lasts until the caller reports refreshEnded.
 */
#include "ui/pages/refresh_indicator_state.h"

#include <algorithm>

namespace quorval {

RefreshIndicatorState::RefreshIndicatorState(QObject* parent)
    : QObject(parent)
{
}

qreal RefreshIndicatorState::armingPull() const
{
    // A page too short to measure still needs a deliberate pull.
    return std::max(viewportHeight_ * armingShare, displacement * 2);
}

qreal RefreshIndicatorState::progress() const
{
    // With a viewport of 600 the arming pull is 150, so a pull of 75 gives 0.5.
    return std::clamp(pull_ / armingPull(), qreal(0), qreal(1));
}

void RefreshIndicatorState::setViewportHeight(qreal height)
{
    if (height == viewportHeight_)
        return;
    viewportHeight_ = height;
    Q_EMIT changed();
}

void RefreshIndicatorState::dragStarted(bool atTopEdge)
{
    // A drag begun during a refresh is ignored to its end, even if the refresh finishes first.
    tracking_ = atTopEdge && !refreshing_;
}

void RefreshIndicatorState::pulled(qreal overshoot)
{
    if (!tracking_)
        return;
    const qreal pull = std::max<qreal>(0, overshoot);
    if (pull == pull_)
        return;
    pull_ = pull;
    Q_EMIT changed();
}

bool RefreshIndicatorState::released()
{
    if (!tracking_)
        return false;
    tracking_ = false;
    // Read before the pull is cleared, because armed is worked out from it.
    const bool start = armed();
    pull_ = 0;
    refreshing_ = start;
    Q_EMIT changed();
    return start;
}

void RefreshIndicatorState::refreshEnded()
{
    if (!refreshing_)
        return;
    refreshing_ = false;
    Q_EMIT changed();
}

} // namespace quorval
