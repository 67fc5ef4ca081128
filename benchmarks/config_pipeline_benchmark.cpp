// The configuration build pipeline (selector defaults, the declined reorder
// step, local rule sets with files already in place) on a configuration of
// 2,000 outbounds and 50 rule sets, beside one plain parse and dump of the
// same JSON text with the same JSON library: the floor any pass over the
// text has to pay. And one object of 80,000 members, read on its own and
// built as a section of that configuration: reading an object must grow
// with its width, not with its square.

#include "connection/config/config_helper.h"
#include "connection/config/config_pipeline.h"
#include "connection/config/rule_set_environment.h"
#include "core/config_text.h"
#include "core/json_read.h"
#include "core/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// The total number of outbounds, groups and the direct one included; the server count is derived
// from it.
constexpr int kOutbounds = 2000;
// Shared by the route rules, the files on disk and the check after the build, which have to agree.
constexpr int kRuleSets = 50;
constexpr int kWideMembers = 80'000;

// {"m0":0,"m1":1,...,"m79999":9}: about 870 KB.
std::string wideObjectText()
{
    std::string text = "{";
    for (int i = 0; i < kWideMembers; ++i)
        text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i % 10);
    return text + "}";
}

// Returns the same text for the same argument, so the plain pass and the pipeline without the wide
// section start from identical JSON.
std::string generatedConfig(bool wide = false)
{
    using quorval::Json;
    Json config = Json::object();
    if (wide)
        config["metadata"] = *quorval::parseJsonText(wideObjectText());
    // A section the app passes through untouched.
    config["extra"] = {{"mode", "quiet"}, {"stamp", true}};
    config["dns"] = {{"servers",
                         Json::array({{{"tag", "remote-dns"}, {"server", "dns.example"}, {"detour", "Proxy"}},
                             {{"tag", "local-dns"}, {"server", "192.0.2.53"}, {"detour", "direct-out"}}})},
        {"rules", Json::array({{{"rule_set", "set-0"}, {"outbound", "direct-out"}}})}};
    config["inbounds"]
        = Json::array({{{"type", "listener"}, {"tag", "local-in"}, {"listen", "127.0.0.1"}, {"listen_port", 0}}});

    const int zones = 40;
    const int groupCount = zones + 3; // Proxy, auto, DomesticSplit and one urltest per zone
    // 2000 - 43 - 1 = 1956 servers; the last 1 is "direct-out".
    const int servers = kOutbounds - groupCount - 1;
    Json outbounds = Json::array();
    Json proxy = {{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", Json::array({"auto"})}};
    Json automatic = {{"type", "urltest"}, {"tag", "auto"}, {"outbounds", Json::array()}};
    std::vector<Json> zoneGroups;
    for (int z = 0; z < zones; ++z) {
        // Two letters counted in base 26: 0 gives "AA", 1 gives "AB", 26 gives "BA" and 39 gives
        // "BN". The build below is asked for "AB", so that zone has to exist here.
        const std::string code = std::string(1, char('A' + z / 26)) + char('A' + z % 26);
        proxy["outbounds"].push_back(code);
        automatic["outbounds"].push_back(code);
        zoneGroups.push_back({{"type", "urltest"}, {"tag", code}, {"outbounds", Json::array()}});
    }
    // push_back copies these two, so they go in only after the loop has filled their member lists.
    outbounds.push_back(proxy);
    outbounds.push_back(automatic);
    outbounds.push_back(
        {{"type", "selector"}, {"tag", "DomesticSplit"}, {"outbounds", Json::array({"Proxy", "direct-out"})}});
    for (int i = 0; i < servers; ++i) {
        const std::string tag = "node-" + std::to_string(i);
        // Deals the servers out in turn: node-0 and node-40 both land in "AA". With 1956 servers
        // the first 36 zones get 49 each and the last four get 48.
        zoneGroups[static_cast<std::size_t>(i % zones)]["outbounds"].push_back(tag);
        outbounds.push_back(
            {{"type", i % 2 ? "vless" : "trojan"}, {"tag", tag}, {"server", "n" + std::to_string(i) + ".nodes.example"},
                {"server_port", 443 + i % 7}, {"secret", "0123456789abcdef0123456789abcdef"},
                {"tls", {{"enabled", true}, {"server_name", "edge.example"}, {"alpn", {"h2", "http/1.1"}}}}});
    }
    // Moved in only now, because the server loop was still adding tags to these groups.
    for (Json& group : zoneGroups)
        outbounds.push_back(std::move(group));
    outbounds.push_back({{"type", "direct"}, {"tag", "direct-out"}});
    config["outbounds"] = std::move(outbounds);

    Json rules = Json::array();
    Json ruleSets = Json::array();
    for (int r = 0; r < kRuleSets; ++r) {
        const std::string tag = "set-" + std::to_string(r);
        rules.push_back({{"rule_set", tag}, {"outbound", "DomesticSplit"}});
        // Each set starts as "remote"; the check after the build looks for this type turned into
        // "local".
        ruleSets.push_back({{"tag", tag}, {"type", "remote"}, {"url", "https://rules.example/sets/" + tag + ".srs"},
            {"download_detour", "direct-out"}, {"update_interval", "1d"}});
    }
    config["route"] = {{"rules", std::move(rules)}, {"rule_set", std::move(ruleSets)}, {"final", "Proxy"}};
    config["experimental"] = {{"cache_file", {{"enabled", true}}}};
    return config.dump();
}

// The folder is taken by value so that it lives in the coroutine's own frame; a reference could
// outlive the string it names.
QCoro::Task<std::optional<QString>> answerFolder(QString folder)
{
    co_return folder;
}

// A rule-set folder with a valid file for every rule set, and a store, in a
// temporary folder.
struct PipelineFixture {
    // The order of the members matters. The store is declared after the folder and so is destroyed
    // before the folder is removed, and `json` comes before `text`, whose initializer reads it.
    QTemporaryDir base;
    std::unique_ptr<quorval::KeyValueStore> store;
    std::string json;
    QString text;

    explicit PipelineFixture(bool wide = false)
        : json(generatedConfig(wide))
        , text(quorval::encodeConfigText(*quorval::parseJsonText(json)))
    {
        QDir(base.path()).mkpath(QStringLiteral("rules"));
        QDir(base.path()).mkpath(QStringLiteral("store"));
        const QString rules = base.path() + QStringLiteral("/rules");
        for (int r = 0; r < kRuleSets; ++r) {
            // The file names follow the tags of the configuration: "set-0" has "set-0.srs".
            QFile file(rules + QStringLiteral("/set-%1.srs").arg(r));
            if (file.open(QIODevice::WriteOnly))
                file.write("SRS\x01rules");
        }
        // Stays null when the store can't be opened; the benchmark tests for that before it
        // builds.
        store = std::move(quorval::KeyValueStore::open(base.path() + QStringLiteral("/store")).store);
        quorval::RuleSetEnvironment environment = quorval::RuleSetEnvironment::standard();
        // Captures the path by value, since the local string ends with this constructor.
        environment.ruleSetDir = [rules] { return answerFolder(rules); };
        // Captures the fixture itself, so the fixture must stay at its address while this
        // environment is set.
        environment.openStore = [this] { return store.get(); };
        quorval::setRuleSetEnvironment(environment);
    }
    // Runs before the members are destroyed, so the environment is reset while the store it points
    // to still exists.
    ~PipelineFixture() { quorval::resetRuleSetEnvironment(); }
};

void BM_PlainParseAndDump(benchmark::State& state)
{
    // Generated outside the loop, so only the parse and the dump are timed.
    const std::string json = generatedConfig();
    for (auto _ : state) {
        const quorval::Json parsed = quorval::Json::parse(json);
        std::string dumped = parsed.dump();
        benchmark::DoNotOptimize(dumped);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_PlainParseAndDump)->Unit(benchmark::kMillisecond);

void BM_ReadWideObject(benchmark::State& state)
{
    const std::string text = wideObjectText();
    for (auto _ : state) {
        std::optional<quorval::Json> read = quorval::parseJsonText(text);
        // Counts the members as well, since a read that stopped early would otherwise pass for a
        // fast one.
        if (!read || read->size() != std::size_t(kWideMembers)) {
            state.SkipWithError("the object was not read whole");
            return;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadWideObject)->Unit(benchmark::kMillisecond);

void BM_BuildConfig(benchmark::State& state)
{
    // Encoding the text, writing the rule files and opening the store all happen here, before the
    // timed loop. Argument 0 leaves the wide section out and 1 puts it in.
    PipelineFixture fixture(state.range(0) != 0);
    if (!fixture.store) {
        state.SkipWithError("no store");
        return;
    }
    for (auto _ : state) {
        // Waits for the coroutine to finish, so one iteration is one whole build. Each build gets
        // the same unmodified text.
        QString built = QCoro::waitFor(quorval::buildConfig(fixture.text, false, QStringLiteral("AB")));
        benchmark::DoNotOptimize(built);
    }
    // Every rule set was rewritten to its local file.
    const QString last = QCoro::waitFor(quorval::buildConfig(fixture.text, false, QStringLiteral("AB")));
    // One more build outside the timing, decoded to see its result. The set looked at is the last
    // one, index 49.
    const auto decoded = quorval::decodeConfigText(last);
    if (!decoded || decoded.config->at("route").at("rule_set").at(kRuleSets - 1).at("type") != "local")
        state.SkipWithError("the pipeline did not rewrite the rule sets");
    // Counts the bytes of the plain JSON and not of the encoded text, so the rate can be set
    // beside that of the plain parse and dump.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fixture.json.size()));
}
// Argument 1: the configuration holds the 80,000-member object as a section
// the app passes through.
BENCHMARK(BM_BuildConfig)->Arg(0)->Arg(1)->ArgName("wide")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, because waiting for a coroutine spins a Qt event
    // loop.
    QCoreApplication application(argc, argv);
    // The pipeline's debug lines would drown the figures.
    qputenv("QT_LOGGING_RULES", "quorval.*.debug=false");
    QLoggingCategory::setFilterRules(QStringLiteral("quorval.*.debug=false"));
    // Takes the library's own flags out of argv, so whatever is left is unknown and ends the run
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
