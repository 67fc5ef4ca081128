/*
 * Gives each list entry its own window inside one shared run and guards the state of that run.
 * Starting resets the progress and asks the view to animate; the view then feeds progress back
 * until disposal closes the gate.
 */
#include "list_screen_frame.h"

#include "motion_curves.h"

#include <algorithm>

namespace quorval {

StaggerInterval staggerInterval(int index)
{
    // Entry 3 runs from 0.24 to 0.54. Entry 12 would start at 0.96 but is held at 0.9, so it and
    // later entries share the last tenth.
    const double begin = std::clamp(std::max(0, index) * 0.08, 0.0, 0.9);
    const double end = std::clamp(begin + 0.3, begin, 1.0);
    return {begin, end};
}

double staggeredItemAnimation(int index, double progress)
{
    const StaggerInterval interval = staggerInterval(index);
    return intervalValue(progress, interval.begin, interval.end, curves::easeOutCubic);
}

ListScreenMotion::ListScreenMotion(QObject* parent)
    : QObject(parent)
{
    initListStateFields(*this);
}

void ListScreenMotion::setProgress(qreal progress)
{
    if (!live_)
        return;
    progress = std::clamp<qreal>(progress, 0, 1);
    // qFuzzyCompare is relative and unreliable near 0, so both sides are raised by 1.
    if (qFuzzyCompare(progress_ + 1, progress + 1))
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

void ListScreenMotion::startList()
{
    if (started_ || !live_)
        return;
    started_ = true;
    progress_ = 0;
    Q_EMIT progressChanged();
    Q_EMIT listStartRequested();
}

void initListStateFields(ListScreenMotion& motion)
{
    motion.progress_ = 0;
    motion.started_ = false;
    motion.live_ = true;
}

void disposeListScreenState(ListScreenMotion& motion)
{
    // Cleared before the signal, so a handler that writes progress is already ignored.
    motion.live_ = false;
    Q_EMIT motion.progressChanged();
}

} // namespace quorval
