#pragma once

#include "channels/binary_messenger.h"
#include "channels/task_runner.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Base of what a plug-in leaves with its registrar; released when the
// engine shuts down.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// Handed to a plug-in library's registration entry under the plug-in's
// registration name.
class PluginRegistrar {
public:
    PluginRegistrar(std::string name, BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner)
        : name_(std::move(name))
        , messenger_(messenger)
        , platformRunner_(std::move(platformRunner))
    {
    }
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;
    // Plug-ins go in the reverse order of their registration.
    ~PluginRegistrar()
    {
        while (!plugins_.empty())
            plugins_.pop_back();
    }

    const std::string& name() const { return name_; }
    BinaryMessenger& messenger() { return messenger_; }
    // The thread the host's channel handlers run on.
    const std::shared_ptr<TaskRunner>& platformRunner() const { return platformRunner_; }

    void addPlugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }

private:
    std::string name_;
    BinaryMessenger& messenger_;
    std::shared_ptr<TaskRunner> platformRunner_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

} // namespace engine
