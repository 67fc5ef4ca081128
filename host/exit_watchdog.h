#pragma once

#include <chrono>
#include <functional>

inline constexpr std::chrono::seconds kExitWatchdogDelay {6};

// Ends the process `delay` after now, measured on a monotonic clock, from a
// detached thread that touches nothing but the clock and `terminate`. A
// shutdown that hangs (a tunnel that will not stop) cannot keep the process
// alive past it.
void StartExitWatchdog(std::chrono::milliseconds delay, std::function<void()> terminate);
