// Endpoint discovery against fakes on loopback, on the real clock:
// - the cached-first path with a good cached endpoint and a probe: the
//   requests it takes (the probe's alone) and its time;
// - a full run whose signposts all fail, refused at once or hanging until
//   their 10 s limits, beside the sum of the run's timers.

#include "api/api_client.h"
#include "api/build_settings.h"
#include "api/network_manager.h"
#include "core/app_folders.h"
#include "core/key_value_store.h"
#include "fakes/fake_backend.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using fakes::FakeAnswer;
using fakes::FakeBackend;
using quorval::NetworkManager;
using Clock = std::chrono::steady_clock;

QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}

struct Fakes {
    QTemporaryDir base;
    std::optional<fakes::TlsIdentity> tls
        = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
    FakeBackend signposts; // trace, short link and every pool source
    FakeBackend endpoint; // candidate "2" on 127.0.0.2

    explicit Fakes(FakeAnswer signpostAnswer)
    {
        quorval::setAppBaseFolderOverride(base.path());
        quorval::KeyValueStore::resetSharedForTesting();
        signposts.listen(0, tls);
        endpoint.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0, tls);
        signposts.script("*", "/*", signpostAnswer);
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        settings.buildEndpoint.clear();
        settings.bypassLaunchThreshold = 0;
        settings.trustedKeys
            = {{QString::fromLatin1(FakeBackend::kTestKeyId), QString::fromLatin1(FakeBackend::kTestPublicKey)}};
        settings.apiHostPrefix = QStringLiteral("127.0.0.");
        settings.apiHostSuffix = QStringLiteral(":%1").arg(endpoint.port());
        // Fallbacks on addresses where nothing listens: refused at once.
        settings.fallbackSeeds = {QStringLiteral("MTM="), QStringLiteral("MTQ="), QStringLiteral("MTU=")};
        const QString origin = signposts.origin();
        settings.defaultEndpoint = origin + QStringLiteral("/v1");
        settings.cdnTraceUrl = origin + QStringLiteral("/cdn-cgi/trace");
        settings.shortenerUrl = origin + QStringLiteral("/quorval-seeds");
        settings.rawFileHost = QStringLiteral("127.0.0.1:%1").arg(signposts.port());
        settings.mirrorHost = settings.rawFileHost;
        settings.proxyMirrors.clear();
        quorval::BuildSettings::overrideForTesting(settings);
    }
    ~Fakes()
    {
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        quorval::BuildSettings::restoreForTesting();
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(std::nullopt);
    }

    // A fresh process's NetworkManager over the stored state.
    static NetworkManager& freshManager()
    {
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        NetworkManager& network = NetworkManager::instance();
        network.setConnectivityQuery(
            []() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList {QStringLiteral("wifi")}; });
        testing_support::runTask(network.initialize());
        return network;
    }
};

void BM_CachedFirstWithAProbe(benchmark::State& state)
{
    Fakes fakes(FakeAnswer::raw(404, "", "text/plain"));
    fakes.endpoint.serveKey(FakeBackend::KeyAnswer::trusted);
    quorval::KeyValueStore::shared().store->setString(NetworkManager::kEndpointKey, QStringLiteral("Mg=="));
    const NetworkManager::Probe probe = [](QString url) { return NetworkManager::verifyEndpoint(std::move(url)); };
    std::int64_t requests = 0;
    for (auto _ : state) {
        NetworkManager& network = Fakes::freshManager();
        fakes.endpoint.clearRequests();
        fakes.signposts.clearRequests();
        const auto start = Clock::now();
        if (!testing_support::runTask(network.discoverEndpoint(probe), std::chrono::seconds(30))
            || !network.baseUrl()) {
            state.SkipWithError("the run did not settle");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        requests += fakes.endpoint.requests().size() + fakes.signposts.requests().size();
    }
    state.counters["requests_per_run"] = benchmark::Counter(double(requests) / double(state.iterations()));
}
BENCHMARK(BM_CachedFirstWithAProbe)->UseManualTime()->Unit(benchmark::kMillisecond);

// arg 0: the signposts refuse (404) at once; 1: they hang until their limits.
void BM_FullRunWithFailingSignposts(benchmark::State& state)
{
    const bool hang = state.range(0) == 1;
    Fakes fakes(hang ? FakeAnswer::hang() : FakeAnswer::raw(404, "", "text/plain"));
    for (auto _ : state) {
        NetworkManager& network = Fakes::freshManager();
        const auto start = Clock::now();
        if (!testing_support::runTask(network.discoverEndpoint(), std::chrono::seconds(120))) {
            state.SkipWithError("the run did not end");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (network.baseUrl() || !network.offline()) {
            state.SkipWithError("a run with failing signposts found an endpoint");
            return;
        }
    }
    // Sequential waits of such a run: the trace, the short link and the
    // pool race (10 s each), then the fallback check again (10 s); the 2 s
    // grace and the 1.5 s slow mark overlap them.
    state.counters["timer_sum_s"] = 4 * 10.0 + 2.0 + 1.5;
}
BENCHMARK(BM_FullRunWithFailingSignposts)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
