#pragma once

// The host's side of the tunnel's two channels (plugins/tunnel_channels.h):
// the core method channel (permissions, start, stop, status, paths) and the
// status event channel, which pushes every tunnel status change. It owns the
// process's one VPNService.

#include "channels/binary_messenger.h"
#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "channels/task_runner.h"
#include "plugins/tunnel_channels.h"

#include <memory>
#include <string>

class TunnelChannelPlugin {
public:
    static constexpr const char* kCoreChannel = engine::tunnel::kCoreChannel;
    static constexpr const char* kStatusChannel = engine::tunnel::kStatusChannel;

    TunnelChannelPlugin();
    // As Shutdown, then releases the service. Must go before the messenger
    // it registered on.
    ~TunnelChannelPlugin();
    TunnelChannelPlugin(const TunnelChannelPlugin&) = delete;
    TunnelChannelPlugin& operator=(const TunnelChannelPlugin&) = delete;

    // Creates both channels on `messenger`; their handlers run on
    // `platformRunner`'s thread, never on the GUI thread. Called once.
    void RegisterChannels(engine::BinaryMessenger& messenger, std::shared_ptr<engine::TaskRunner> platformRunner);

    void HandleMethodCall(const engine::MethodCall& call, engine::MethodResult result);
    // The service's status callback.
    void OnStatusChanged(const std::string& status);

    // Stops the tunnel (waiting for a start in progress) and drops the
    // channels. Safe to call more than once.
    void Shutdown();

private:
    // What handlers, workers and status reports reach; they hold it, not
    // the plug-in, so none of them uses a plug-in that is gone.
    struct Shared;

    static void handle(
        const std::shared_ptr<Shared>& shared, const engine::MethodCall& call, engine::MethodResult result);
    static void startVmx(
        const std::shared_ptr<Shared>& shared, const engine::EncodableValue& arguments, engine::MethodResult result);
    static void stopVmx(const std::shared_ptr<Shared>& shared, engine::MethodResult result);
    static void deliverStatus(Shared& shared, const std::string& status);

    std::unique_ptr<engine::MethodChannel> coreChannel_;
    std::unique_ptr<engine::EventChannel> statusChannel_;
    std::shared_ptr<Shared> shared_;
};
