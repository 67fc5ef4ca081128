#pragma once

#include <chrono>
#include <cstdint>

namespace quorval {

// The kinds of wait the request core and its HTTP client spend.
enum class ApiWait {
    attemptLimit, // the time limit of one attempt
    backoff, // the delay before a retry
    sharedAnswer, // waiting for another caller's shared answer
    bootstrapPhase, // waiting for the start-up phase to let requests go
    connect, // opening a connection (TCP and TLS)
    discoveryRequest, // the time limit of one request of endpoint discovery
    cachedEndpointSlow, // how long the cached endpoint may take before the fallbacks are checked too
    sourceGrace, // how long a later seed source's body waits for earlier sources
    seedPoolRefresh, // the delay before the background refresh of the seed pool
    guardLimit, // the limit of a guarded call (runWithTimeout)
    storedConfigWait, // how long a configuration fetch with a stored one waits for the start-up sequence
};

// How the request core reads the time and how long its waits really last.
// The app uses the wall and monotonic clocks and real durations; tests put in a manual
// clock and scaled waits, and see every wait that was asked for.
class ApiTiming {
public:
    virtual ~ApiTiming() = default;

    // Milliseconds since the epoch: stopwatches, ages of shared answers and
    // the start-up phase's deadline.
    virtual std::int64_t nowMs() const;
    // Milliseconds on a clock that never goes back, for stopwatches and the
    // ages of caches: a wall clock set back would stretch them by as much.
    virtual std::int64_t monotonicMs() const;

    // How long a wait of `duration` lasts on the event loop.
    virtual std::chrono::milliseconds realDuration(ApiWait kind, std::chrono::milliseconds duration)
    {
        (void)kind;
        return duration;
    }
};

} // namespace quorval
