// A tunnel core for the Windows checks: it keeps what Setup was handed,
// opens services that do nothing and writes one log line when a service
// starts. It never fails, so it returns no texts.

#define TARNOX_BUILDING
#define FAKE_CORE_BUILDING

#include "fake_core.h"

#include <tarnox.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The fields are read and written under the mutex. The folder texts stay empty until Setup runs,
// which then stores a null argument as "", so "never called" and "called with null" can be told
// apart.
struct CoreState {
    std::mutex mutex;
    std::optional<std::string> base;
    std::optional<std::string> working;
    std::optional<std::string> temp;
    TarnoxLogCallback log = nullptr;
    std::int64_t nextHandle = 1;
};

CoreState& core()
{
    static CoreState state;
    return state;
}

// The pointer leads into the stored text: it must not be freed, and the next Setup may invalidate
// it.
const char* recorded(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

} // namespace

extern "C" {

char* Setup(const char* basePath, const char* workingPath, const char* tempPath, int32_t, int32_t)
{
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    state.base = basePath ? basePath : "";
    state.working = workingPath ? workingPath : "";
    state.temp = tempPath ? tempPath : "";
    return nullptr;
}

void SetMemoryLimit(int32_t)
{
}

// Handles count up from 1, and -1 reports a null configuration. The log callback is shared, so the
// service opened last decides it for all.
int64_t NewService(const char* configuration, int64_t, const TarnoxOptions* options)
{
    if (!configuration)
        return -1;
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    state.log = options ? options->logCallback : nullptr;
    return state.nextHandle++;
}

char* LibtarnoxGetLastError(void)
{
    return nullptr;
}

char* ServiceStart(int64_t)
{
    TarnoxLogCallback log = nullptr;
    {
        // The callback is copied under the lock but called after its release, so it may call back
        // into the core without a deadlock.
        CoreState& state = core();
        std::lock_guard lock(state.mutex);
        log = state.log;
    }
    if (log)
        log("INFO fake core: service running");
    return nullptr;
}

char* ServiceClose(int64_t)
{
    return nullptr;
}

// The functions above that return char* give null, which free accepts.
void FreeString(char* text)
{
    std::free(text);
}

void TarnoxStandinGetStats(TarnoxStandinStats* stats)
{
    if (stats)
        *stats = TarnoxStandinStats {};
}

const char* FakeCoreSetupBase()
{
    std::lock_guard lock(core().mutex);
    return recorded(core().base);
}

const char* FakeCoreSetupWorking()
{
    std::lock_guard lock(core().mutex);
    return recorded(core().working);
}

const char* FakeCoreSetupTemp()
{
    std::lock_guard lock(core().mutex);
    return recorded(core().temp);
}

} // extern "C"
