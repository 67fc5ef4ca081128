// The host's one call registers all four plug-ins on the engine.

#include "channels/method_channel.h"
#include "plugins/attach_platform_plugins.h"
#include "plugins/platform_plugins.h"
#include "support/test_support.h"
#include "view/engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace engine;
using namespace engine::plugins;

TEST(AttachPlatformPlugins, EveryPluginAnswersTheAppUnderItsOwnName)
{
    // Collecting the names in a set drops duplicates, so a size of 4 means four distinct names.
    EXPECT_EQ(std::set<std::string>(kRegistrationOrder.begin(), kRegistrationOrder.end()).size(), 4u);

    // An empty project is enough, since the calls go straight through the messenger and need no
    // app module.
    Engine engine(EngineProject {}, 64, 64);
    AttachPlatformPlugins(engine);

    struct Case {
        const char* channel;
        const char* method;
        EncodableValue arguments;
    };
    // Calls that touch nothing outside the process.
    const std::vector<Case> cases = {
        {connectivity::kMethodChannel, connectivity::kCheck, {}},
        {gallery_saver::kMethodChannel, gallery_saver::kHasAccess, {}},
        {share::kMethodChannel, share::kShare, EncodableMap {}},
        {url_launcher::kMethodChannel, url_launcher::kCanLaunch, "https://quorval.example"},
    };
    // Calls each plug-in the way the app would. An error reply still passes, for instance for the
    // share call with its empty map; only a missing reply or "not implemented" shows that no
    // handler was registered.
    for (const auto& c : cases) {
        MethodChannel caller(engine.appMessenger(), c.channel);
        const auto response = testing_support::runTask(caller.call(c.method, c.arguments));
        ASSERT_TRUE(response.has_value()) << c.channel;
        EXPECT_FALSE(response->isNotImplemented()) << c.channel;
    }
}
