/*
 * Opens addresses from the app through the system, after filtering them by scheme. Both methods
 * run the text through launchableUrl; canLaunch stops at that verdict, while launch goes on to
 * call the injected LaunchAction on the runner captured at construction. The registration without
 * an action supplies QDesktopServices::openUrl.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include "plugins/common/plugin_support.h"
#include "plugins/platform_plugins.h"

#include <QDesktopServices>

namespace engine::plugins {

std::optional<QUrl> launchableUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A text without a scheme counts as relative, so a bare host name is refused here.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    // No host check here: a mailto URL keeps its recipient in the path, so its host is empty.
    if (scheme == QLatin1String("mailto"))
        return url;
    return std::nullopt;
}

UrlLauncherPlugin::UrlLauncherPlugin(
    BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, LaunchAction launch)
    : channel_(messenger, url_launcher::kMethodChannel)
{
    auto gui = TaskRunner::current();
    channel_.setMethodCallHandler(
        [gui, launch = std::move(launch)](const MethodCall& call, MethodResult result) {
            const bool canLaunch = call.method == url_launcher::kCanLaunch;
            if (!canLaunch && call.method != url_launcher::kLaunch) {
                result.notImplemented();
                return;
            }
            const auto text = textValue(call.arguments);
            if (!text) {
                result.respond(invalidArguments("The URL must be given as a UTF-8 text"));
                return;
            }
            const auto url = launchableUrl(*text);
            // canLaunch reports only whether the address is permitted, without asking the system.
            // For launch, a refused address ends here with false, a normal answer and not an
            // error.
            if (canLaunch || !url) {
                result.success(url.has_value());
                return;
            }
            answerOn(gui, std::move(result), [launch, url = *url] { return MethodResponse::success(launch(url)); });
        },
        std::move(platformRunner));
}

void RegisterUrlLauncherPlugin(PluginRegistrar& registrar)
{
    RegisterUrlLauncherPlugin(registrar, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void RegisterUrlLauncherPlugin(PluginRegistrar& registrar, UrlLauncherPlugin::LaunchAction launch)
{
    registrar.addPlugin(
        std::make_unique<UrlLauncherPlugin>(registrar.messenger(), registrar.platformRunner(), std::move(launch)));
}

} // namespace engine::plugins
