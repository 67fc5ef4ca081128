#include "shell/landing/landing_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace quorval {

namespace {

// Dropping the timer only disarms it: the Qt timer still fires and does
// nothing, so a callback may drop its own timer safely.
class QtLandingTimer final : public LandingTimer {
public:
    explicit QtLandingTimer(std::shared_ptr<bool> armed)
        : armed_(std::move(armed))
    {
    }
    ~QtLandingTimer() override { *armed_ = false; }

private:
    std::shared_ptr<bool> armed_;
};

class SystemLandingClock final : public LandingClock {
public:
    SystemLandingClock() { started_.start(); }

    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(started_.elapsed()); }

    std::unique_ptr<LandingTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        auto armed = std::make_shared<bool>(true);
        // Precise: the fade's steps and the waits' ends should not drift by
        // the coarse timer's 5 %.
        QTimer::singleShot(
            delay, Qt::PreciseTimer, QCoreApplication::instance(), [armed, callback = std::move(callback)] {
                if (*armed)
                    callback();
            });
        return std::make_unique<QtLandingTimer>(std::move(armed));
    }

private:
    QElapsedTimer started_;
};

} // namespace

std::shared_ptr<LandingClock> LandingClock::system()
{
    static const std::shared_ptr<LandingClock> clock = std::make_shared<SystemLandingClock>();
    return clock;
}

} // namespace quorval
