// A settings write as the window's thread sees it: how long the call keeps
// the calling thread, and how long until the value is committed to the
// file. The store is a real file with full synchronous commits.

#include "core/key_value_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

const QString kKey = QStringLiteral("brenmoor.quorval.v1.selected_zone");

struct StoreFixture {
    QTemporaryDir base;
    std::unique_ptr<quorval::KeyValueStore> store = quorval::KeyValueStore::open(base.path()).store;
};

QString zone(int i)
{
    return i % 2 ? QStringLiteral("jp") : QStringLiteral("sg");
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The time the write call itself takes on the calling thread.
void BM_SettingsWriteCallerTime(benchmark::State& state)
{
    StoreFixture fixture;
    if (!fixture.store) {
        state.SkipWithError("the store did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const quorval::StoreWrite write = fixture.store->setString(kKey, zone(++i));
        state.SetIterationTime(secondsSince(start));
        // Untimed: the commit, so writes never pile up in the queue.
        if (!write.result()) {
            state.SkipWithError("the write failed");
            return;
        }
    }
}
BENCHMARK(BM_SettingsWriteCallerTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The time until the write is committed to the file.
void BM_SettingsWriteUntilCommitted(benchmark::State& state)
{
    StoreFixture fixture;
    if (!fixture.store) {
        state.SkipWithError("the store did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const quorval::StoreStatus written = fixture.store->setString(kKey, zone(++i)).result();
        if (!written) {
            state.SkipWithError("the write failed");
            return;
        }
    }
}
BENCHMARK(BM_SettingsWriteUntilCommitted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
