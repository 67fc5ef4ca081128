#pragma once

#include "channels/method_channel.h"
#include "view/plugin_registrar.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace engine::plugins {

// The address when `text` is one this host may hand to the system: http or
// https with a host, or mailto. Anything else (file, javascript, custom app
// schemes) could run or open local things on a text the app got from
// elsewhere, so it is never launched.
std::optional<QUrl> launchableUrl(const QString& text);

class UrlLauncherPlugin final : public Plugin {
public:
    // Hands the address to the system on the GUI thread; false when nothing
    // took it.
    using LaunchAction = std::function<bool(const QUrl& url)>;

    // Construct on the GUI thread: the launch runs on that thread.
    UrlLauncherPlugin(BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, LaunchAction launch);

private:
    MethodChannel channel_;
};

// The launch goes to QDesktopServices::openUrl.
void RegisterUrlLauncherPlugin(PluginRegistrar& registrar);
void RegisterUrlLauncherPlugin(PluginRegistrar& registrar, UrlLauncherPlugin::LaunchAction launch);

} // namespace engine::plugins
