#pragma once

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "plugins/connectivity/connectivity_monitor.h"
#include "view/plugin_registrar.h"

#include <memory>

namespace engine::plugins {

class ConnectivityPlugin final : public Plugin {
public:
    // Construct on the GUI thread: the monitor lives there.
    ConnectivityPlugin(
        BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, ConnectivityMonitor::Options options);
    ~ConnectivityPlugin() override;

private:
    struct Stream;

    std::shared_ptr<Stream> stream_;
    // Before the channels, so that the channels (and their handlers) go
    // first.
    std::unique_ptr<ConnectivityMonitor> monitor_;
    MethodChannel methods_;
    EventChannel events_;
};

void RegisterConnectivityPlugin(PluginRegistrar& registrar);
void RegisterConnectivityPlugin(PluginRegistrar& registrar, ConnectivityMonitor::Options options);

} // namespace engine::plugins
