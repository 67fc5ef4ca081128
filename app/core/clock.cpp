#include "core/clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace quorval {

namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds delay, bool repeat, Clock::Callback callback)
        : timer_(new QTimer)
    {
        timer_->setSingleShot(!repeat);
        // Precise: the landing's fade steps and the probes' timeouts should
        // not drift by the coarse timer's 5 %.
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(delay);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(callback));
        timer_->start();
    }

    ~QtClockTimer() override
    {
        // Deleted later: the timer may be dropped from inside its own
        // timeout, while Qt still delivers it.
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

private:
    QTimer* timer_;
};

class SystemClock final : public Clock {
public:
    SystemClock() { started_.start(); }

    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(started_.elapsed()); }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
    std::unique_ptr<ClockTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return std::make_unique<QtClockTimer>(delay, false, std::move(callback));
    }
    std::unique_ptr<ClockTimer> callEvery(std::chrono::milliseconds interval, Callback callback) override
    {
        return std::make_unique<QtClockTimer>(interval, true, std::move(callback));
    }

private:
    QElapsedTimer started_;
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace quorval
