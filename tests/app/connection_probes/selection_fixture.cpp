/*
 * Builds small selector and urltest configurations, reads member orders back out of encoded ones,
 * and wires a node selection controller to the fixture's fakes. A test calls attach() before
 * reorder(), since reorder() uses the controller created there; text made by configOf() goes in
 * and the answer can be read with membersOf(). The controller's collaborators borrow the fixture's
 * scheduler, prober, connectivity and store, so those have to outlive it.
 */
#include "selection_fixture.h"

#include "core/config_text.h"

namespace probe_test {

QString configOf(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& zones, const std::string& extraServer)
{
    Json outbounds = Json::array();
    Json zoneTags = Json::array();
    for (const auto& [zone, nodes] : zones)
        zoneTags.push_back(zone);
    outbounds.push_back({{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", zoneTags}});
    outbounds.push_back({{"type", "urltest"}, {"tag", "auto"}, {"outbounds", zoneTags}});
    for (const auto& [zone, nodes] : zones)
        outbounds.push_back({{"type", "urltest"}, {"tag", zone}, {"outbounds", nodes}});
    // A tag listed in two zones is written twice, because the tags are gathered without removing
    // duplicates. The extra server comes last and is added to no group.
    std::vector<std::string> servers;
    for (const auto& [zone, nodes] : zones)
        servers.insert(servers.end(), nodes.begin(), nodes.end());
    if (!extraServer.empty())
        servers.push_back(extraServer);
    for (const std::string& tag : servers) {
        outbounds.push_back({{"type", "vless"}, {"tag", tag}, {"server", tag + ".nodes.quorval.test"},
            {"server_port", 443}, {"tls", {{"enabled", true}, {"alpn", {"h2"}}}}});
    }
    outbounds.push_back({{"type", "direct"}, {"tag", "direct-out"}});
    return encodeConfigText(Json {{"outbounds", outbounds}});
}

std::vector<std::string> membersOf(const QString& encoded, const std::string& group)
{
    // Text that doesn't decode and a group that isn't there both give an empty list, so an empty
    // answer doesn't tell which of the two happened.
    const DecodedConfig decoded = decodeConfigText(encoded);
    if (!decoded)
        return {};
    for (const Json& outbound : (*decoded.config)["outbounds"]) {
        if (outbound["tag"] == group)
            return outbound["outbounds"].get<std::vector<std::string>>();
    }
    return {};
}

SelectionTest::SelectionTest()
{
    store = KeyValueStore::open(storeFolder.path()).store;
}

SelectionTest::~SelectionTest()
{
    // The log capture is declared after the controller and would otherwise be destroyed first;
    // this reset ends the controller while the whole fixture is still alive.
    controller.reset();
    setConfigReorderer(nullptr);
}

void SelectionTest::attach()
{
    NodeSelectionController::Collaborators collaborators;
    collaborators.scheduler = scheduler.get();
    collaborators.probe = prober.function();
    collaborators.clock = clock;
    // The query is counted and the current kinds are copied at the call. The inner coroutine takes
    // them as a parameter, so a later change to the script doesn't reach an answer already under
    // way.
    collaborators.connectivity = [this]() -> QCoro::Task<std::optional<QStringList>> {
        ++connectivity.queries;
        return [](std::optional<QStringList> kinds) -> QCoro::Task<std::optional<QStringList>> { co_return kinds; }(
                                                        connectivity.current);
    };
    collaborators.subscribeConnectivity
        = [this](QObject* context, NodeSelectionController::ConnectivityListener listener) {
              return QObject::connect(&connectivity, &ScriptedConnectivity::changed, context, std::move(listener));
          };
    KeyValueStore* breakerStore = store.get();
    collaborators.loadBreaker = [breakerStore] { return loadNodeSelectionBreaker(breakerStore); };
    collaborators.saveBreaker
        = [breakerStore](std::optional<std::int64_t> until) { saveNodeSelectionBreaker(breakerStore, until); };
    controller = std::make_unique<NodeSelectionController>(std::move(collaborators));
    controller->attach(binding);
}

bool SelectionTest::settle(const std::function<bool()>& done)
{
    return testing_support::waitUntil(done);
}

QString SelectionTest::reorder(const QString& text, std::optional<QString> entry)
{
    const std::optional<QString> answer = testing_support::runTask(controller->reorderSafely(text, std::move(entry)));
    return answer.value_or(QStringLiteral("<no answer>"));
}

} // namespace probe_test
