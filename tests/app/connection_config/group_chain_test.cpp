// A chain of groups that each name the next is flat JSON, as long as the
// answer cap allows: every walk over the groups, from the sweep's walk to
// the configuration the core gets, takes it without running out of stack.

#include "config_test_support.h"

#include "connection/config/config_pipeline.h"
#include "connection/config/config_validation.h"
#include "connection/config/core_confinement.h"
#include "connection/config/outbound_graph.h"
#include "connection/config/reorder_plan.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace quorval;
using testing_support::runTask;

namespace {

// Far past what the stack of a thread holds at a frame per group, on the
// desktop platforms' default sizes.
constexpr int kChain = 200'000;

// "auto" is a urltest of a server that failed and the chain's head; the
// chain's tail is the server the plan promotes.
Json chainedConfig()
{
    Json outbounds = Json::array();
    outbounds.push_back({{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", {"auto"}}});
    outbounds.push_back({{"type", "urltest"}, {"tag", "auto"}, {"outbounds", {"slow", "g0"}}});
    for (int i = 0; i < kChain; ++i) {
        const std::string next = i + 1 < kChain ? "g" + std::to_string(i + 1) : std::string("fast");
        outbounds.push_back({{"type", "selector"}, {"tag", "g" + std::to_string(i)}, {"outbounds", {next}}});
    }
    for (const char* tag : {"slow", "fast"}) {
        outbounds.push_back(
            {{"type", "trojan"}, {"tag", tag}, {"server", std::string(tag) + ".nodes.example"}, {"server_port", 443}});
    }
    Json config = Json::object();
    config["outbounds"] = std::move(outbounds);
    config["route"] = {{"final", "Proxy"}};
    return config;
}

} // namespace

TEST(GroupChain, AChainOfTwoHundredThousandGroupsIsWalkedValidatedReorderedAndStarted)
{
    const Json config = chainedConfig();

    const std::optional<OutboundGraph> graph = parseOutboundGraph(config);
    ASSERT_TRUE(graph);
    std::vector<std::string> reached;
    for (const ServerOutbound& server : collectReachableServers(*graph, "auto"))
        reached.push_back(server.tag);
    EXPECT_EQ(reached, (std::vector<std::string> {"slow", "fast"}));

    EXPECT_EQ(validateConfig(config), std::vector<std::string>());

    // The chain's head takes the rank of the server at its tail.
    const AppliedReorder applied = applyReorder(config, ReorderPlan {true, "ok", 0, {"fast"}, {"slow"}, {}});
    ASSERT_EQ(applied.kind(), AppliedReorder::Kind::reordered);
    EXPECT_EQ(applied.config().at("outbounds").at(1).at("outbounds"), Json({"g0", "slow"}));

    // What a Connect does with it before the host gets it.
    const QString built = runTask(buildConfig(encodeConfigText(applied.config()), false, std::nullopt)).value();
    const std::optional<QString> confined = confinedConfigText(built);
    ASSERT_TRUE(confined);
    const DecodedConfig started = decodeConfigText(*confined);
    ASSERT_TRUE(started);
    EXPECT_EQ(started.config->at("outbounds").at(0).at("default"), "auto");
    EXPECT_EQ(started.config->at("outbounds").size(), std::size_t(kChain + 4));
}

TEST(GroupChain, AChainThatClosesOnItselfIsOneCycleAndEndsTheWalk)
{
    Json config = chainedConfig();
    // The tail names the head again instead of the server.
    Json& tail = config["outbounds"][std::size_t(kChain + 1)];
    tail["outbounds"] = {"g0"};

    const std::optional<OutboundGraph> graph = parseOutboundGraph(config);
    ASSERT_TRUE(graph);
    ASSERT_EQ(collectReachableServers(*graph, "auto").size(), std::size_t(1));
    EXPECT_EQ(validateConfig(config), std::vector<std::string>({"cycle:g0"}));
}
