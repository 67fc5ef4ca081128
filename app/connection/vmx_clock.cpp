/*
 * Implements the clock interface with the standard clocks for reading time and Qt timers for
 * delayed and repeated calls. Each scheduled call is a small handle around one QTimer, and
 * destroying the handle ends it. The timers need a running Qt event loop in the thread that
 * created them.
 */
#include "connection/vmx_clock.h"

#include <QObject>
#include <QTimer>

namespace quorval {

namespace {

class QtTimer final : public VmxTimer {
public:
    QtTimer(std::chrono::milliseconds delay, bool repeat, VmxClock::Callback callback)
        : timer_(new QTimer)
    {
        timer_->setSingleShot(!repeat);
        timer_->setInterval(delay);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(callback));
        timer_->start();
    }

    ~QtTimer() override
    {
        // Deleted later: the timer may be dropped from inside its own
        // timeout, while Qt still delivers it.
        timer_->stop();
        timer_->disconnect();
        timer_->deleteLater();
    }

private:
    // Has no parent and outlives this handle briefly: deleteLater frees it once control is back in
    // the event loop.
    QTimer* timer_;
};

class SystemClock final : public VmxClock {
public:
    std::chrono::milliseconds now() const override
    {
        // The steady clock does not jump when the system time is changed, so differences between
        // two readings stay valid.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
    std::unique_ptr<VmxTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return std::make_unique<QtTimer>(delay, false, std::move(callback));
    }
    std::unique_ptr<VmxTimer> callEvery(std::chrono::milliseconds interval, Callback callback) override
    {
        return std::make_unique<QtTimer>(interval, true, std::move(callback));
    }
};

} // namespace

std::shared_ptr<VmxClock> VmxClock::system()
{
    // Sharing one instance is possible because SystemClock has no fields.
    static const std::shared_ptr<VmxClock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace quorval
