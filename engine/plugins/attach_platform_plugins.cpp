/*
 * Pairs each platform plug-in's registration name with the function that registers it and runs the
 * four in turn, handing each a registrar obtained from the engine under that name.
 */
#include "plugins/attach_platform_plugins.h"

#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/gallery_saver/gallery_saver_plugin.h"
#include "plugins/platform_plugins.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "view/engine.h"

#include <array>
#include <string_view>
#include <utility>

namespace engine::plugins {

void AttachPlatformPlugins(engine::Engine& engine)
{
    using Registration = void (*)(PluginRegistrar&);
    const std::array<std::pair<const char*, Registration>, 4> registrations = {{
        {connectivity::kRegistrationName, &RegisterConnectivityPlugin},
        {gallery_saver::kRegistrationName, &RegisterGallerySaverPlugin},
        {share::kRegistrationName, &RegisterSharePlugin},
        {url_launcher::kRegistrationName, &RegisterUrlLauncherPlugin},
    }};
    // Compares only the number of entries, at compile time; their order has to be kept in step
    // with kRegistrationOrder by hand.
    static_assert(registrations.size() == kRegistrationOrder.size());
    for (const auto& [name, registration] : registrations)
        registration(engine.registrarForPlugin(name));
}

} // namespace engine::plugins
