#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quorval {

// A pending call of a VmxClock; dropping it cancels the call. It may be
// dropped from inside its own callback.
class VmxTimer {
public:
    virtual ~VmxTimer() = default;
};

// The time the tunnel provider keeps: when the tunnel came up, the log
// tail's ticks, the rule-set refresh and the wait after an elevation. The
// system clock runs on Qt timers; tests put in one they move by hand, so
// ten minutes take none.
class VmxClock {
public:
    using Callback = std::function<void()>;

    virtual ~VmxClock() = default;

    // Monotonic time since some fixed point.
    virtual std::chrono::milliseconds now() const = 0;
    // The wall clock, for time stamps people read.
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    // Calls `callback` once on this thread after `delay`, unless the
    // returned timer is dropped first.
    [[nodiscard]] virtual std::unique_ptr<VmxTimer> callAfter(std::chrono::milliseconds delay, Callback callback) = 0;
    // Calls `callback` every `interval` until the returned timer is dropped.
    [[nodiscard]] virtual std::unique_ptr<VmxTimer> callEvery(std::chrono::milliseconds interval, Callback callback)
        = 0;

    static std::shared_ptr<VmxClock> system();
};

} // namespace quorval
