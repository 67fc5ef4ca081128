#pragma once

#include "channels/method_channel.h"
#include "view/plugin_registrar.h"

#include <memory>

namespace engine::plugins {

struct ShareRequest;

// A desktop has no share sheet: what the app shares goes to the clipboard
// (the text, file URLs, in-memory files under their MIME type), from where
// the user pastes it anywhere. Must run on the GUI thread.
MethodResponse shareThroughClipboard(const ShareRequest& request);

class SharePlugin final : public Plugin {
public:
    // Construct on the GUI thread: the clipboard is used from there.
    SharePlugin(BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner);

private:
    MethodChannel channel_;
};

void RegisterSharePlugin(PluginRegistrar& registrar);

} // namespace engine::plugins
