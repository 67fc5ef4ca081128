#include "vpn_service.h"

#include "log_file.h"
#include "platform/platform.h"

#include <tarnox.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

using engine::tunnel::TunnelStatus;

namespace {

// Copies a text the core returned and hands it back to the core's own free
// function, exactly once.
std::optional<std::string> takeCoreText(char* text)
{
    if (!text)
        return std::nullopt;
    std::string copy(text);
    FreeString(text);
    return copy;
}

void writeConsoleLine(const std::string& line)
{
    // One write per line, so lines of different threads do not interleave.
    std::cout << (line + '\n') << std::flush;
}

std::string temporaryFolder()
{
    auto temp = platform::TempFolder();
    if (!temp)
        return {};
    std::string text = platform::PathToUtf8(*temp);
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

} // namespace

struct StatusReporter::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    Callback callback;
    bool stopping = false;
    std::uint64_t reported = 0;
    std::uint64_t delivered = 0;
};

StatusReporter::StatusReporter()
    : state_(std::make_shared<State>())
{
    thread_ = std::thread(&StatusReporter::run, state_);
}

StatusReporter::~StatusReporter()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    // The last owner of what the callback reaches may be released by the
    // callback itself; the thread then finishes on the state it co-owns.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void StatusReporter::setCallback(Callback callback)
{
    std::lock_guard lock(state_->mutex);
    state_->callback = std::move(callback);
}

void StatusReporter::report(std::string status)
{
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->callback)
            return;
        state_->queue.push_back(std::move(status));
        ++state_->reported;
    }
    state_->changed.notify_all();
}

void StatusReporter::flush()
{
    if (thread_.get_id() == std::this_thread::get_id())
        return;
    std::unique_lock lock(state_->mutex);
    const std::uint64_t target = state_->reported;
    state_->changed.wait(lock, [&] { return state_->delivered >= target; });
}

void StatusReporter::run(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return !state->queue.empty() || state->stopping; });
        if (state->queue.empty())
            return;
        std::string status = std::move(state->queue.front());
        state->queue.pop_front();
        Callback callback = state->callback;
        lock.unlock();
        if (callback)
            callback(status);
        lock.lock();
        ++state->delivered;
        state->changed.notify_all();
    }
}

VPNService::VPNService() = default;

VPNService::~VPNService()
{
    Stop();
}

bool VPNService::Start(const std::string& configuration)
{
    std::lock_guard lock(mutex_);
    if (handle_ != 0) {
        Log("Service already running");
        return false;
    }
    // The core runs with the rights to change the network and keeps its
    // files in the base folder: never in one someone else could reach into.
    if (!GetBaseFolderPath()) {
        Log("Failed to create service: the profile folder cannot be used");
        return false;
    }
    SetupCoreOnce();
    InitLogFile();
    SetStatus(TunnelStatus::Starting);

    TarnoxOptions options {};
    options.logCallback = &CoreLogCallback;
    // A fresh copy for the call; the core copies what it keeps.
    const std::string text = configuration;
    const std::int64_t handle = NewService(text.c_str(), -1, &options);
    // Handles start at 1: a zero is no service either, and keeping it would
    // read as "nothing open" while the core might hold something.
    if (handle <= 0) {
        const std::string message = takeCoreText(LibtarnoxGetLastError()).value_or("Unknown error");
        Log("Failed to create service: " + message);
        SetStatus(TunnelStatus::Stopped);
        return false;
    }

    handle_ = handle;
    if (auto error = takeCoreText(ServiceStart(handle_))) {
        Log("Failed to start service: " + *error);
        takeCoreText(ServiceClose(handle_));
        handle_ = 0;
        SetStatus(TunnelStatus::Stopped);
        return false;
    }
    Log("Service started successfully");
    SetStatus(TunnelStatus::Started);
    return true;
}

bool VPNService::Stop()
{
    std::lock_guard lock(mutex_);
    if (handle_ == 0)
        return true;
    SetStatus(TunnelStatus::Stopping);
    const auto error = takeCoreText(ServiceClose(handle_));
    handle_ = 0;
    if (error) {
        Log("Error stopping service: " + *error);
        SetStatus(TunnelStatus::Stopped);
        return false;
    }
    Log("Service stopped");
    SetStatus(TunnelStatus::Stopped);
    return true;
}

std::string VPNService::GetStatus()
{
    std::lock_guard lock(mutex_);
    return status_;
}

void VPNService::SetStatusCallback(StatusCallback callback)
{
    reporter_.setCallback(std::move(callback));
}

void VPNService::WaitForStatusReports()
{
    reporter_.flush();
}

void VPNService::SetStatus(TunnelStatus status)
{
    status_ = engine::tunnel::statusText(status);
    reporter_.report(status_);
}

void VPNService::Log(const std::string& message)
{
    writeConsoleLine("[VPNService] " + message);
    if (IsLogFileInitialized())
        AppendToLogFile(message.c_str());
}

void SetupCoreOnce()
{
    static std::mutex setupMutex;
    static bool setupDone = false;

    std::lock_guard lock(setupMutex);
    if (setupDone)
        return;

    // The core's base folder is the one that holds "rules" and "debug.log":
    // the configuration's local rule-set paths resolve against it. The
    // folder is created by its Unicode path; UTF-8 is only what the core is
    // handed.
    const auto base = GetBaseFolderPath();
    const std::string baseText = base ? platform::PathToUtf8(*base) : std::string();
    const std::string tempText = temporaryFolder();
    if (base) {
        std::error_code ignored;
        std::filesystem::create_directories(*base, ignored);
    }

    if (auto error = takeCoreText(::Setup(baseText.c_str(), baseText.c_str(), tempText.c_str(), 0, 0)))
        AppendToLogFile(("Setup failed: " + *error).c_str());
    SetMemoryLimit(1);
    setupDone = true;
}

void CoreLogCallback(const char* line)
{
    AppendToLogFile(line);
}
