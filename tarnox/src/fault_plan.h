#pragma once

// Faults and delays the stand-in core is told to act out, so the host's
// failure and timing paths can be exercised: the environment variable
// TARNOX_STANDIN_FAULT holds comma-separated "step=action" entries, the
// steps setup, create, start and close, the actions fail, zero (create
// only: a handle of 0) and delay:<milliseconds>, joined with "+", e.g.
// "start=delay:3000+fail,close=delay:8000".

#include <chrono>
#include <string_view>

namespace tarnox {

enum class Step { setup, create, start, close };

struct FaultAction {
    std::chrono::milliseconds delay {0};
    bool fail = false;
    bool zeroHandle = false;
};

FaultAction parseFaultAction(std::string_view plan, Step step);

// Read anew at every call, so a test can change it between runs.
FaultAction faultFor(Step step);

// Sleeps for the action's delay; then whether the step is to fail.
bool actOut(const FaultAction& action);

} // namespace tarnox
