/*
 * Turns one linear run into the opacity and shift of an entering view; the curve functions keep no
 * state, so each read recomputes from the stored progress.
 */
#include "entrance_animation.h"

#include "motion_curves.h"

#include <algorithm>

namespace quorval {

void ViewMotion::setProgress(qreal progress)
{
    progress = std::clamp<qreal>(progress, 0, 1);
    if (progress == progress_)
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

double EntranceAnimation::fadeAt(double progress)
{
    return intervalValue(progress, 0.0, 0.6, curves::easeOut);
}

double EntranceAnimation::slideAt(double progress)
{
    // Starts at 0.2 and reaches 0 at progress 0.8, where the view is in place.
    return 0.2 * (1.0 - intervalValue(progress, 0.2, 0.8, curves::easeOutCubic));
}

double ViewSwitchAnimation::fadeAt(double progress)
{
    return curves::easeOut.valueForProgress(progress);
}

double ViewSwitchAnimation::slideAt(double progress)
{
    return 1.0 - curves::easeOutCubic.valueForProgress(progress);
}

} // namespace quorval
