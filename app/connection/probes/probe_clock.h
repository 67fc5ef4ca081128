#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorval {

// A pending call of a ProbeClock; dropping it cancels the call.
class ProbeTimer {
public:
    virtual ~ProbeTimer() = default;
};

// The time node probing and node selection read and wait by. The system
// clock runs on Qt timers; tests put in a clock they move by hand, so the
// probes' timeouts and the selection's delays take no real time.
class ProbeClock {
public:
    using Callback = std::function<void()>;

    virtual ~ProbeClock() = default;

    // Wall-clock time in milliseconds since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
    // Monotonic milliseconds since some fixed point, for stopwatches.
    virtual std::int64_t elapsedMs() const = 0;
    // Calls `callback` once on this thread after `delay`, unless the
    // returned timer is dropped first. The callback may drop its own timer.
    [[nodiscard]] virtual std::unique_ptr<ProbeTimer> callAfter(std::chrono::milliseconds delay, Callback callback) = 0;

    static std::shared_ptr<ProbeClock> system();
};

} // namespace quorval
