#include "tunnel_channel_plugin.h"

#include "elevation.h"
#include "host_logging.h"
#include "log_file.h"
#include "vpn_service.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;
using engine::tunnel::TunnelStatus;

namespace tunnel = engine::tunnel;

struct TunnelChannelPlugin::Shared {
    // The plug-in mutex: guards the sink and the cached status, and is held
    // while an event goes through the sink, so a released sink is never
    // used afterwards. Never held while the service mutex is taken.
    std::mutex mutex;
    std::shared_ptr<engine::EventSink> sink;
    std::string cachedStatus {tunnel::statusText(TunnelStatus::Stopped)};
    std::unique_ptr<VPNService> service;
    // Set by Shutdown: a start worker that has not begun yet does not start.
    std::atomic<bool> shutDown = false;
};

namespace {

void writeConsoleLine(const std::string& line)
{
    std::cout << (line + '\n') << std::flush;
}

EncodableValue statusEvent(const std::string& status)
{
    return EncodableMap {{tunnel::kEventType, tunnel::kStatusEvent}, {tunnel::kEventData, status}};
}

// Runs `work` on a detached thread of its own. When no thread can be made
// the work, and the reply it owns, is dropped: the caller hears "not
// implemented", which the app takes as a failure.
template <typename Work> void runDetached(const char* method, Work work)
{
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& error) {
        qCWarning(lcTunnelPlugin) << "No worker thread for" << method << error.what();
    }
}

} // namespace

TunnelChannelPlugin::TunnelChannelPlugin()
    : shared_(std::make_shared<Shared>())
{
    shared_->service = std::make_unique<VPNService>();
    // Reports hold the shared state weakly: one still under way when the
    // plug-in is gone reaches nothing.
    std::weak_ptr<Shared> weak = shared_;
    shared_->service->SetStatusCallback([weak](const std::string& status) {
        if (auto shared = weak.lock())
            deliverStatus(*shared, status);
    });
}

TunnelChannelPlugin::~TunnelChannelPlugin()
{
    Shutdown();
    shared_.reset();
}

void TunnelChannelPlugin::RegisterChannels(
    engine::BinaryMessenger& messenger, std::shared_ptr<engine::TaskRunner> platformRunner)
{
    std::weak_ptr<Shared> weak = shared_;

    coreChannel_ = std::make_unique<engine::MethodChannel>(messenger, kCoreChannel);
    statusChannel_ = std::make_unique<engine::EventChannel>(messenger, kStatusChannel);

    // The handlers hold the plug-in's state, not the plug-in: one already
    // running when the plug-in goes finishes on what it holds.
    coreChannel_->setMethodCallHandler(
        [weak](const MethodCall& call, MethodResult result) {
            if (auto shared = weak.lock())
                TunnelChannelPlugin::handle(shared, call, std::move(result));
        },
        platformRunner);

    engine::StreamHandler handler;
    handler.onListen
        = [weak](const EncodableValue&, std::shared_ptr<engine::EventSink> sink) -> std::optional<engine::StreamError> {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->sink = std::move(sink);
            shared->sink->success(statusEvent(shared->cachedStatus));
        }
        return std::nullopt;
    };
    handler.onCancel = [weak](const EncodableValue&) -> std::optional<engine::StreamError> {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->sink.reset();
        }
        return std::nullopt;
    };
    statusChannel_->setStreamHandler(std::move(handler), std::move(platformRunner));
}

void TunnelChannelPlugin::HandleMethodCall(const MethodCall& call, MethodResult result)
{
    handle(shared_, call, std::move(result));
}

void TunnelChannelPlugin::OnStatusChanged(const std::string& status)
{
    deliverStatus(*shared_, status);
}

void TunnelChannelPlugin::deliverStatus(Shared& shared, const std::string& status)
{
    std::lock_guard lock(shared.mutex);
    shared.cachedStatus = status;
    if (shared.sink)
        shared.sink->success(statusEvent(status));
}

void TunnelChannelPlugin::Shutdown()
{
    if (shared_) {
        shared_->shutDown = true;
        if (shared_->service) {
            shared_->service->Stop();
            // The app hears the tunnel stopped before its channel goes.
            shared_->service->WaitForStatusReports();
        }
        std::lock_guard lock(shared_->mutex);
        shared_->sink.reset();
    }
    statusChannel_.reset();
    coreChannel_.reset();
}

void TunnelChannelPlugin::handle(const std::shared_ptr<Shared>& shared, const MethodCall& call, MethodResult result)
{
    const std::string& method = call.method;
    if (method == tunnel::kCheckVmxPermission) {
        runDetached(tunnel::kCheckVmxPermission, [result = std::move(result)]() mutable {
            const bool admin = IsRunningAsAdmin();
            writeConsoleLine(std::string("Check permission - Running as admin: ") + (admin ? "Yes" : "No"));
            result.success(admin);
        });
    } else if (method == tunnel::kIsUACEnabled) {
        runDetached(tunnel::kIsUACEnabled, [result = std::move(result)]() mutable { result.success(IsUACEnabled()); });
    } else if (method == tunnel::kRequestVmxPermission) {
        writeConsoleLine("Request permission called");
        runDetached(tunnel::kRequestVmxPermission,
            [result = std::move(result)]() mutable { RequestElevation(std::move(result)); });
    } else if (method == tunnel::kStartVmx) {
        startVmx(shared, call.arguments, std::move(result));
    } else if (method == tunnel::kStopVmx) {
        stopVmx(shared, std::move(result));
    } else if (method == tunnel::kGetVmxStatus) {
        result.success(
            shared->service ? shared->service->GetStatus() : std::string(tunnel::statusText(TunnelStatus::Stopped)));
    } else if (method == tunnel::kGetLogFilePath) {
        InitLogFile();
        const std::string path = GetLogFilePath();
        // No path rather than a relative one, which would name a file in
        // whatever folder the program was started from.
        result.success(path.empty() ? EncodableValue() : EncodableValue(path));
    } else if (method == tunnel::kGetRuleSetDir) {
        const std::string folder = GetRuleSetDir();
        result.success(folder.empty() ? EncodableValue() : EncodableValue(folder));
    } else {
        result.notImplemented();
    }
}

void TunnelChannelPlugin::startVmx(
    const std::shared_ptr<Shared>& shared, const EncodableValue& arguments, MethodResult result)
{
    const auto* map = arguments.getIf<EncodableMap>();
    if (!map) {
        result.error(tunnel::kInvalidArgs, "Arguments must be a map");
        return;
    }
    const EncodableValue* entry = map->find(tunnel::kConfig);
    if (!entry) {
        result.error(tunnel::kInvalidConfig, "Configuration is required");
        return;
    }
    const auto* configuration = entry->getIf<std::string>();
    if (!configuration) {
        result.error(tunnel::kInvalidConfig, "Configuration must be a string");
        return;
    }
    if (!shared->service) {
        result.error(tunnel::kNoService, "Service not initialized");
        return;
    }
    if (shared->service->GetStatus() != tunnel::statusText(TunnelStatus::Stopped)) {
        result.error(tunnel::kAlreadyRunning, "Service is already running");
        return;
    }
    // The length only: the configuration carries credentials.
    writeConsoleLine("Starting Windows service with config (length: " + std::to_string(configuration->size()) + ")");
    runDetached(tunnel::kStartVmx, [shared, configuration = *configuration, result = std::move(result)]() mutable {
        if (shared->shutDown) {
            result.error(tunnel::kStartFailed, "Failed to start service");
            return;
        }
        const bool started = shared->service->Start(configuration);
        // The reply leaves after the status events it caused.
        shared->service->WaitForStatusReports();
        if (started)
            result.success(true);
        else
            result.error(tunnel::kStartFailed, "Failed to start service");
    });
}

void TunnelChannelPlugin::stopVmx(const std::shared_ptr<Shared>& shared, MethodResult result)
{
    if (!shared->service) {
        result.error(tunnel::kNoService, "Service not initialized");
        return;
    }
    if (shared->service->GetStatus() == tunnel::statusText(TunnelStatus::Stopped)) {
        result.success(true);
        return;
    }
    writeConsoleLine("Stopping Windows service");
    const bool stopped = shared->service->Stop();
    shared->service->WaitForStatusReports();
    if (stopped)
        result.success(true);
    else
        result.error(tunnel::kStopFailed, "Failed to stop service");
}
