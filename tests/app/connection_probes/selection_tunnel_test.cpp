// The local backend's configuration with its nodes listening on loopback:
// node selection probes them over real sockets, the build pipeline reorders
// the configuration, and the host's plug-in with the stand-in core starts
// the result.

#include "probe_test_support.h"
#include "temp_config_home.h"

#include "connection/config/config_pipeline.h"
#include "connection/config/rule_set_environment.h"
#include "connection/node_selection_controller.h"
#include "connection/vmx_channel.h"
#include "core/config_text.h"
#include "core/key_value_store.h"
#include "fakes/fake_catalogue.h"
#include "fakes/fake_nodes.h"
#include "tunnel_channel_plugin.h"

#include "channels/platform_thread.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorval;
using namespace probe_test;
using testing_support::runTask;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// A binding for a tunnel that is down: nothing loads, no zone is selected or blocked, and
// settingsReady() finishes without waiting. It emits no change signals itself, so the test fills
// in config before attaching it.
class DownBinding final : public NodeSelectionBinding {
public:
    std::optional<QString> config;
    QString status() const override { return QStringLiteral("STOPPED"); }
    bool isLoading() const override { return false; }
    std::optional<QString> storedConfig() const override { return config; }
    std::optional<QString> selectedZone() const override { return std::nullopt; }
    QCoro::Task<> settingsReady() override { co_return; }
    bool isZoneBlocked(const QString&) const override { return false; }
    QCoro::Task<QString> queryVmxStatus() override { co_return QStringLiteral("STOPPED"); }
};

std::vector<std::string> membersOf(const Json& config, const std::string& group)
{
    for (const Json& outbound : config["outbounds"]) {
        if (outbound["tag"] == group)
            return outbound["outbounds"].get<std::vector<std::string>>();
    }
    return {};
}

} // namespace

TEST(NodeSelectionThroughTheHost, TheBackendsNodesAreProbedReorderedAndStarted)
{
    // The test authority has to be trusted before the probes start, as the nodes present a test
    // certificate.
    TrustTestCa trust;
    LogCapture log;
    fakes::FakeCatalogue catalogue;
    fakes::FakeNodes nodes;
    const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("nodes.pem"), certFile("nodes.key"));
    ASSERT_TRUE(tls);
    const std::vector<std::string> names = fakes::activeNodeNames(catalogue.servers);
    ASSERT_TRUE(nodes.listen(names, *tls));
    // The ports go into the catalogue before the configuration is encoded, so that its servers
    // point at the listening nodes. The node stopped next keeps its entry, with a port where it no
    // longer listens.
    catalogue.nodePorts = nodes.ports();
    // Tokyo is down: its probe is refused, and it goes last in its zone.
    nodes.stop("jp1.nodes.quorval.test");
    const QString text = QString::fromStdString(
        catalogue.encodedTunnelConfig(*catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)));

    // The scheduler and the breaker store are declared before the controller, which reaches them
    // through a pointer and by-reference lambdas. Locals are destroyed in reverse order, so both
    // outlive it.
    ProbeScheduler scheduler;
    NodeSelectionController::Collaborators collaborators;
    collaborators.scheduler = &scheduler;
    collaborators.connectivity
        = []() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList {QStringLiteral("ethernet")}; };
    // An empty connection is enough here: the network stays on ethernet for the whole test, so
    // there is no change to report.
    collaborators.subscribeConnectivity
        = [](QObject*, NodeSelectionController::ConnectivityListener) { return QMetaObject::Connection(); };
    QTemporaryDir breakerFolder;
    auto breakerStore = KeyValueStore::open(breakerFolder.path()).store;
    collaborators.loadBreaker = [&] { return loadNodeSelectionBreaker(breakerStore.get()); };
    collaborators.saveBreaker
        = [&](std::optional<std::int64_t> until) { saveNodeSelectionBreaker(breakerStore.get(), until); };
    NodeSelectionController controller(std::move(collaborators));
    auto binding = std::make_shared<DownBinding>();
    binding->config = text;
    controller.attach(binding);
    // Failed probes count as results too, so the wait ends with one result per name, the stopped
    // node included.
    ASSERT_TRUE(waitUntil([&] { return controller.freshProbeResults().size() == names.size(); }, 20s));
    int reachable = 0;
    for (const auto& [key, outcome] : controller.freshProbeResults())
        reachable += outcome.reachable ? 1 : 0;
    EXPECT_EQ(reachable, int(names.size()) - 1);

    engine::MessengerLink link;
    engine::PlatformThread platform;
    auto plugin = std::make_unique<TunnelChannelPlugin>();
    plugin->RegisterChannels(link.platformSide(), platform.runner());
    VmxChannel channel(&link.appSide());
    QTemporaryDir storeFolder;
    auto store = KeyValueStore::open(storeFolder.path()).store;
    RuleSetEnvironment environment = RuleSetEnvironment::standard();
    // These lambdas refer to the locals channel and store, which is why the environment is reset
    // before the test ends.
    environment.ruleSetDir = [&channel] { return channel.cachedRuleSetDir(); };
    environment.openStore = [&store] { return store.get(); };
    setRuleSetEnvironment(environment);

    // The build comes after the wait above, so the reordering has finished results for all the
    // nodes to work from.
    const auto built = runTask(buildConfig(text, false, std::nullopt), 10s);
    ASSERT_TRUE(built.has_value());
    // Keeping the lines in a local gives begin(), end() and the found iterator one list to refer
    // to.
    const QStringList lines = log.lines();
    const auto outcome = std::find_if(lines.begin(), lines.end(),
        [](const QString& line) { return line.startsWith(QStringLiteral("NodeSelection: connect: ")); });
    ASSERT_NE(outcome, lines.end());
    // The comparison stops at "nodes=", which leaves the rest of the line open. The one node
    // counted as failed-last is the stopped one.
    EXPECT_TRUE(outcome->startsWith(QStringLiteral("NodeSelection: connect: reordered=true reason=ok stage=0 "
                                                   "promoted=3 failed-last=1 nodes=")))
        << outcome->toStdString();
    const DecodedConfig decoded = decodeConfigText(*built);
    ASSERT_TRUE(decoded);
    // A failed node is moved to the end of its group, not removed, so it can still be chosen; the
    // same holds for "auto" below.
    EXPECT_EQ(membersOf(*decoded.config, "Japan"), (std::vector<std::string> {"jp-2", "jp-1"}));
    EXPECT_EQ(membersOf(*decoded.config, "auto").back(), "jp-1");

    EXPECT_EQ(runTask(channel.startVmx(*built), 10s), true);
    EXPECT_EQ(runTask(channel.getVmxStatus(), 10s), QStringLiteral("STARTED"));
    EXPECT_EQ(runTask(channel.stopVmx(), 10s), true);

    resetRuleSetEnvironment();
    // The channel leaves the messenger before the plug-in shuts down. The link and the platform
    // thread were declared earlier, so they still exist for both steps.
    channel.detachFromMessenger();
    plugin->Shutdown();
}
