// The C entry points of the stand-in core.

#include "tarnox.h"

#include "core_service.h"
#include "core_strings.h"
#include "fault_plan.h"
#include "service_config.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

using tarnox::Step;

// One mutex guards every field. It is held only for short reads and updates; the injected delays
// and a service's start and close run without it, so a slow step does not block calls on other
// handles.
struct CoreState {
    std::mutex mutex;
    std::filesystem::path baseFolder;
    std::optional<std::string> lastError;
    // Counts up from 1 and is not reused, so the 0 and -1 that NewService can return never name a
    // service.
    std::int64_t nextHandle = 1;
    std::map<std::int64_t, std::shared_ptr<tarnox::CoreService>> services;
    std::int64_t setupCalls = 0;
    std::int64_t memoryLimitCalls = 0;
};

CoreState& core()
{
    // Never destroyed: services may still be open while the process exits.
    static auto* state = new CoreState;
    return *state;
}

// Returns a shared owner rather than a reference, so the service outlives a ServiceClose that
// removes the handle while the caller still works with it.
std::shared_ptr<tarnox::CoreService> findService(std::int64_t handle)
{
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    auto it = state.services.find(handle);
    return it == state.services.end() ? nullptr : it->second;
}

std::filesystem::path baseFolder()
{
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    if (!state.baseFolder.empty())
        return state.baseFolder;
    // Without a set-up, relative paths resolve against the working folder.
    std::error_code error;
    // The overload with an error code returns an empty path on failure instead of throwing through
    // the C interface.
    return std::filesystem::current_path(error);
}

char* failure(const std::string& reason)
{
    return tarnox::returnString(reason);
}

} // namespace

extern "C" {

char* Setup(const char* basePath, const char* workingPath, const char* tempPath, int32_t flags, int32_t reserved)
{
    (void)workingPath;
    (void)tempPath;
    (void)flags;
    (void)reserved;
    CoreState& state = core();
    {
        std::lock_guard lock(state.mutex);
        // Counted before the fault is acted out, so a call that fails is counted as well.
        ++state.setupCalls;
    }
    if (tarnox::actOut(tarnox::faultFor(Step::setup)))
        return failure("setup: injected fault");
    std::lock_guard lock(state.mutex);
    // A null base path clears an earlier one, which brings back the working folder in baseFolder.
    state.baseFolder = basePath ? std::filesystem::path(basePath) : std::filesystem::path();
    return nullptr;
}

void SetMemoryLimit(int32_t enabled)
{
    (void)enabled;
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    ++state.memoryLimitCalls;
}

// Gives a handle above 0, or -1 with the reason left for LibtarnoxGetLastError. The service is
// only created here; nothing is bound until ServiceStart.
int64_t NewService(const char* configuration, int64_t fileDescriptor, const TarnoxOptions* options)
{
    (void)fileDescriptor;
    CoreState& state = core();
    // Takes the mutex itself, so it must not be called while the lock is held: std::mutex is not
    // recursive.
    auto refuse = [&state](std::optional<std::string> reason) -> int64_t {
        std::lock_guard lock(state.mutex);
        state.lastError = std::move(reason);
        return -1;
    };

    const tarnox::FaultAction fault = tarnox::faultFor(Step::create);
    if (tarnox::actOut(fault))
        return refuse("create service: injected fault");
    // Acts out a handle of 0 with no error recorded. The configuration is not read and no service
    // is stored, so starting or closing handle 0 reports it as not found.
    if (fault.zeroHandle) {
        std::lock_guard lock(state.mutex);
        state.lastError.reset();
        return 0;
    }
    if (!configuration)
        return refuse("decode config: missing configuration");

    tarnox::ParsedConfig parsed = tarnox::parseServiceConfig(configuration);
    if (!parsed.config)
        return refuse(parsed.error);

    auto service
        = std::make_shared<tarnox::CoreService>(std::move(*parsed.config), options ? options->logCallback : nullptr);
    std::lock_guard lock(state.mutex);
    state.lastError.reset();
    const std::int64_t handle = state.nextHandle++;
    state.services.emplace(handle, std::move(service));
    return handle;
}

char* LibtarnoxGetLastError(void)
{
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    // A new copy at each call, which the host gives back through FreeString. Reading does not
    // clear the error; the next NewService that does not fail does.
    return state.lastError ? tarnox::returnString(*state.lastError) : nullptr;
}

// Null means success; otherwise the host owns the returned text. The handle is looked up before
// the injected delay, so an unknown one fails at once.
char* ServiceStart(int64_t handle)
{
    auto service = findService(handle);
    if (!service)
        return failure("start service: service not found: " + std::to_string(handle));
    if (tarnox::actOut(tarnox::faultFor(Step::start)))
        return failure("start service: injected fault");
    if (auto reason = service->start(baseFolder()))
        return failure(*reason);
    return nullptr;
}

char* ServiceClose(int64_t handle)
{
    std::shared_ptr<tarnox::CoreService> service;
    {
        CoreState& state = core();
        std::lock_guard lock(state.mutex);
        auto it = state.services.find(handle);
        if (it != state.services.end()) {
            // Taken out of the map under the lock, so of two closes of the same handle only one
            // gets the service and the other reports it as not found.
            service = std::move(it->second);
            state.services.erase(it);
        }
    }
    if (!service)
        return failure("close service: service not found: " + std::to_string(handle));
    // The outcome is kept until the service is closed, so "close=fail" returns an error for a
    // service that is nevertheless gone.
    const bool fail = tarnox::actOut(tarnox::faultFor(Step::close));
    // Released whatever the outcome: the handle is dead from here on.
    service->close();
    service.reset();
    return fail ? failure("close service: injected fault") : nullptr;
}

void FreeString(char* text)
{
    tarnox::freeString(text);
}

void TarnoxStandinGetStats(TarnoxStandinStats* stats)
{
    if (!stats)
        return;
    // Read before the core's mutex is taken, so the two locks are not nested here.
    const tarnox::StringCounts strings = tarnox::stringCounts();
    CoreState& state = core();
    std::lock_guard lock(state.mutex);
    stats->stringsReturned = strings.returned;
    stats->stringsFreed = strings.freed;
    stats->invalidFrees = strings.invalidFrees;
    stats->setupCalls = state.setupCalls;
    stats->memoryLimitCalls = state.memoryLimitCalls;
    stats->openServices = static_cast<std::int64_t>(state.services.size());
}

} // extern "C"
