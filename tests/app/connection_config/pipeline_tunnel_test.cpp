// A configuration built by the pipeline, started by the host's channel
// plug-in and the stand-in core: the local rule-set paths the pipeline
// writes are the files the core opens under its base folder.

#include "config_test_support.h"
#include "temp_config_home.h"

#include "connection/config/config_pipeline.h"
#include "connection/config/rule_set_environment.h"
#include "connection/vmx_channel.h"
#include "shell/key_value_store.h"
#include "tunnel_channel_plugin.h"

#include "channels/platform_thread.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace quorval;
using config_test::encoded;
using config_test::jsonOf;
using testing_support::runTask;
using namespace std::chrono_literals;

namespace {

const std::string kConfig
    = R"({"inbounds":[{"type":"listener","tag":"local-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"]},)"
      R"({"type":"urltest","tag":"auto","outbounds":["JP"]},{"type":"urltest","tag":"JP","outbounds":["jp-1"]},)"
      R"({"type":"vless","tag":"jp-1","server":"jp.example","server_port":443},)"
      R"({"type":"selector","tag":"DomesticSplit","outbounds":["Proxy","direct-out"]},)"
      R"({"type":"direct","tag":"direct-out"}],)"
      R"("route":{"rules":[{"rule_set":["geoip-cn","geosite-cn"],"outbound":"DomesticSplit"}],)"
      R"("rule_set":[{"tag":"geoip-cn","type":"remote","url":"https://rules.example/geoip-cn.srs",)"
      R"("download_detour":"direct-out"},{"tag":"geosite-cn","type":"remote",)"
      R"("url":"https://rules.example/geosite-cn.srs"}],"final":"Proxy"}})";

} // namespace

TEST(PipelineThroughTheHost, BuiltConfigurationStartsWithTheLocalRuleSets)
{
    engine::MessengerLink link;
    engine::PlatformThread platform;
    auto plugin = std::make_unique<TunnelChannelPlugin>();
    plugin->RegisterChannels(link.platformSide(), platform.runner());
    VmxChannel channel(&link.appSide());

    QTemporaryDir storeFolder;
    auto store = KeyValueStore::open(storeFolder.path()).store;
    ASSERT_TRUE(store);
    // Starts from the standard environment and replaces only the folder and the store. Both
    // lambdas hold references to locals of this test, so the environment must not outlive them.
    RuleSetEnvironment environment = RuleSetEnvironment::standard();
    environment.ruleSetDir = [&channel] { return channel.cachedRuleSetDir(); };
    environment.openStore = [&store] { return store.get(); };
    setRuleSetEnvironment(environment);

    const auto built = runTask(buildConfig(encoded(kConfig), false, std::nullopt), 10s);
    ASSERT_TRUE(built.has_value());
    const Json config = Json::parse(jsonOf(*built));
    for (const Json& ruleSet : config["route"]["rule_set"]) {
        EXPECT_EQ(ruleSet["type"], "local");
        // The path is relative and made from the tag: geoip-cn gives rules/geoip-cn.srs, which the
        // core resolves under its base folder.
        EXPECT_EQ(ruleSet["path"], "rules/" + ruleSet["tag"].get<std::string>() + ".srs");
    }
    // Seeded from the bundled copies into the host's folder.
    EXPECT_TRUE(std::filesystem::exists(tunnel_test::baseFolder() / "rules" / "geoip-cn.srs"));
    EXPECT_TRUE(std::filesystem::exists(tunnel_test::baseFolder() / "rules" / "geosite-cn.srs"));

    EXPECT_EQ(runTask(channel.startVmx(*built), 10s), true);
    EXPECT_EQ(runTask(channel.getVmxStatus(), 10s), QStringLiteral("STARTED"));
    // Stopping here makes the start further down a fresh one, which has to open the rule-set files
    // again.
    EXPECT_EQ(runTask(channel.stopVmx(), 10s), true);

    // Without its files the core refuses the same configuration.
    std::filesystem::remove(tunnel_test::baseFolder() / "rules" / "geosite-cn.srs");
    // Expects an answered false: a task that gave no result would not compare equal to it.
    EXPECT_EQ(runTask(channel.startVmx(*built), 10s), false);

    // Done while channel and store are still alive, since the environment refers to both.
    resetRuleSetEnvironment();
    channel.detachFromMessenger();
    plugin->Shutdown();
}
