#include "exit_watchdog.h"

#include <thread>

void StartExitWatchdog(std::chrono::milliseconds delay, std::function<void()> terminate)
{
    const auto deadline = std::chrono::steady_clock::now() + delay;
    std::thread([deadline, terminate = std::move(terminate)] {
        // Whole milliseconds until the deadline; a wake-up before it (spurious
        // or early) sleeps again.
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now())
            std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        terminate();
    }).detach();
}
