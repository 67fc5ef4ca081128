/*
 * Implements ProbeClock on Qt: wall time from QDateTime, stopwatch time from a QElapsedTimer, and
 * a single-shot QTimer for each delayed call. system() hands out one shared clock, so elapsedMs
 * values from different callers have the same zero point. A timer belongs to the thread that made
 * it and fires only while that thread's event loop runs.
 */
#include "connection/probes/probe_clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

namespace quorval {

namespace {

class SystemTimer final : public ProbeTimer {
public:
    SystemTimer(std::chrono::milliseconds delay, ProbeClock::Callback callback)
        : timer_(new QTimer)
    {
        timer_->setSingleShot(true);
        // Qt's default coarse timer may be about 5% off, which is 600 ms on a 12 s delay.
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(callback));
        timer_->start(delay);
    }
    ~SystemTimer() override
    {
        // Not deleted at once: the callback may be the one dropping it.
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

private:
    QTimer* timer_;
};

class SystemClock final : public ProbeClock {
public:
    SystemClock() { monotonic_.start(); }

    std::int64_t nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::int64_t elapsedMs() const override { return monotonic_.elapsed(); }
    std::unique_ptr<ProbeTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return std::make_unique<SystemTimer>(delay, std::move(callback));
    }

private:
    QElapsedTimer monotonic_;
};

} // namespace

std::shared_ptr<ProbeClock> ProbeClock::system()
{
    static const std::shared_ptr<ProbeClock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace quorval
