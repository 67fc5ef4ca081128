#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorval {

// A pending call of a Clock; dropping it cancels the call. It may be
// dropped from inside its own callback.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

// The time the app reads and waits by: the landing's waits and fade, the
// tunnel provider's log tail and refresh, the probes' timeouts and node
// selection's delays. The system clock runs on Qt timers; tests put in one
// they move by hand, so minutes of waiting take none.
class Clock {
public:
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    // Monotonic time since some fixed point, for stopwatches and waits.
    virtual std::chrono::milliseconds now() const = 0;
    // The wall clock, for time stamps people read and records kept.
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    // Calls `callback` once on this thread after `delay`, unless the
    // returned timer is dropped first.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> callAfter(std::chrono::milliseconds delay, Callback callback) = 0;
    // Calls `callback` every `interval` until the returned timer is dropped.
    [[nodiscard]] virtual std::unique_ptr<ClockTimer> callEvery(std::chrono::milliseconds interval, Callback callback)
        = 0;

    static std::shared_ptr<Clock> system();
};

// The wall clock in milliseconds since the Unix epoch, as records keep it.
inline std::int64_t wallMsSinceEpoch(const Clock& clock)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
}

} // namespace quorval
