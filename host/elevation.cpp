/*
 * Tells whether the process has administrator rights and whether UAC is on, and starts an elevated
 * copy on request. A request passes both cached tests, then the launch, then the reply, and last
 * comes the delayed end of this process. System calls and output streams come from one replaceable
 * set of hooks; callers take a shared pointer to it and use it without holding its lock.
 */
#include "elevation.h"

#include "exit_watchdog.h"
#include "platform/platform.h"

#include <iostream>
#include <memory>
#include <mutex>

namespace {

// One answer per process: later changes of group membership or policy are
// not seen by the running process.
struct CachedAnswer {
    std::mutex mutex;
    bool determined = false;
    bool value = false;
};

CachedAnswer& adminAnswer()
{
    static CachedAnswer answer;
    return answer;
}

CachedAnswer& uacAnswer()
{
    static CachedAnswer answer;
    return answer;
}

// The test runs under the answer's mutex, so callers racing on several
// worker threads run it once.
bool cached(CachedAnswer& answer, const std::function<bool()>& test)
{
    std::lock_guard lock(answer.mutex);
    if (!answer.determined) {
        // Stored before the flag is set: if the test throws, the answer stays undetermined and the
        // next caller tests again.
        answer.value = test();
        answer.determined = true;
    }
    return answer.value;
}

struct PlatformSlot {
    std::mutex mutex;
    // Never changed in place, only replaced: a caller that already holds the old set can finish
    // with it while a new one is put in.
    std::shared_ptr<const ElevationPlatform> hooks;
};

PlatformSlot& platformSlot()
{
    static PlatformSlot slot;
    return slot;
}

std::shared_ptr<const ElevationPlatform> currentPlatform()
{
    PlatformSlot& slot = platformSlot();
    std::lock_guard lock(slot.mutex);
    // The defaults are filled in on first use, so hooks set before that are kept.
    if (!slot.hooks)
        slot.hooks = std::make_shared<const ElevationPlatform>(DefaultElevationPlatform());
    return slot.hooks;
}

} // namespace

ElevationPlatform DefaultElevationPlatform()
{
    ElevationPlatform hooks;
    hooks.isAdministrator = platform::IsAdministrator;
    hooks.isUacEnabled = platform::IsUacEnabledByPolicy;
    hooks.executablePath = platform::ExecutablePath;
    hooks.launchElevated = platform::LaunchElevated;
    hooks.terminateProcess = platform::TerminateCurrentProcess;
    hooks.out = &std::cout;
    hooks.err = &std::cerr;
    return hooks;
}

void SetElevationPlatformForTesting(ElevationPlatform hooks)
{
    PlatformSlot& slot = platformSlot();
    std::lock_guard lock(slot.mutex);
    // Answers already cached stay as they are; new tests for rights or UAC take effect only after
    // ResetElevationCachesForTesting.
    slot.hooks = std::make_shared<const ElevationPlatform>(std::move(hooks));
}

void ResetElevationCachesForTesting()
{
    for (CachedAnswer* answer : {&adminAnswer(), &uacAnswer()}) {
        // Each lock is released before the next is taken, so the two answers are not reset as one
        // step.
        std::lock_guard lock(answer->mutex);
        answer->determined = false;
        answer->value = false;
    }
}

bool IsRunningAsAdmin()
{
    const auto hooks = currentPlatform();
    return cached(adminAnswer(), hooks->isAdministrator);
}

bool IsUACEnabled()
{
    const auto hooks = currentPlatform();
    return cached(uacAnswer(), hooks->isUacEnabled);
}

bool RelaunchElevated()
{
    // True here means that no copy was needed, so the result alone doesn't tell a caller whether
    // one was started.
    if (IsRunningAsAdmin())
        return true;
    const auto hooks = currentPlatform();
    const auto executable = hooks->executablePath();
    if (!executable) {
        *hooks->err << "Failed to get executable path" << std::endl;
        return false;
    }
    // No arguments: the elevated copy starts like a fresh launch.
    const std::uint32_t error = hooks->launchElevated(*executable);
    if (error == 0)
        return true;
    // Declining the prompt is the user's choice, so it goes to the normal output; other codes go
    // to the error stream. The caller gets false either way.
    if (error == platform::kErrorCancelled)
        *hooks->out << "User cancelled elevation request" << std::endl;
    else
        *hooks->err << "ShellExecuteEx failed with error: " << error << std::endl;
    return false;
}

void RequestElevation(engine::MethodResult reply)
{
    const auto hooks = currentPlatform();
    std::ostream& out = *hooks->out;
    if (IsRunningAsAdmin()) {
        out << "Already running as administrator" << std::endl;
        reply.success(true);
        return;
    }
    if (!IsUACEnabled()) {
        out << "UAC is disabled, assuming permission granted" << std::endl;
        reply.success(true);
        return;
    }
    out << "Requesting elevation via UAC..." << std::endl;
    // Asks for the rights again, but from the cache, which has just said no; true therefore means
    // that a copy was started.
    if (!RelaunchElevated()) {
        out << "Elevation request failed or was cancelled" << std::endl;
        reply.success(false);
        return;
    }
    out << "Elevated process started, current process will exit" << std::endl;
    // Answered before the watchdog starts, so the reply has the exit delay, 500 ms by default, to
    // get through. The watchdog's function carries its own copy of the terminate hook and doesn't
    // depend on `hooks`, which goes away on return.
    reply.success(true);
    // The elevated copy takes over; this one ends whatever it is doing,
    // without destroying the window or stopping anything first.
    StartExitWatchdog(hooks->exitDelay, [terminate = hooks->terminateProcess] { terminate(0); });
}
