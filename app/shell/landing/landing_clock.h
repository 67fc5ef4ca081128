#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quorval {

// A pending call of a LandingClock; dropping it cancels the call.
class LandingTimer {
public:
    virtual ~LandingTimer() = default;
};

// The time the landing waits and fades by. The system clock runs on Qt
// timers; tests put in a clock they move by hand, so a wait of seconds
// takes none.
class LandingClock {
public:
    using Callback = std::function<void()>;

    virtual ~LandingClock() = default;

    // Monotonic time since some fixed point.
    virtual std::chrono::milliseconds now() const = 0;
    // Calls `callback` once on this thread after `delay`, unless the
    // returned timer is dropped first.
    [[nodiscard]] virtual std::unique_ptr<LandingTimer> callAfter(std::chrono::milliseconds delay, Callback callback)
        = 0;

    static std::shared_ptr<LandingClock> system();
};

} // namespace quorval
