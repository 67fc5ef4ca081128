// The service log's tail: what one tick costs against the size of the
// host's log file and the bytes added since the last tick, and a run that
// appends 100,000 lines while the tail reads after every burst. Ticks are
// run back to back (the provider's clock is moved by hand): the figure is
// the cost of a tick, not the 1 s between two.

#include "app/core/manual_clock.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "fake_core_host.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using connection_testing::FakeCoreHost;
using shell_testing::ManualClock;
using Clock = std::chrono::steady_clock;

// One line as the host writes it, about 100 bytes.
QByteArray hostLine(std::int64_t n)
{
    return QByteArrayLiteral("[2026-12-16 10:00:00] INFO[0042] core: running, 0 connections, line ")
        + QByteArray::number(n) + QByteArrayLiteral(" of the benchmark\n");
}

QByteArray lines(std::int64_t from, std::int64_t count)
{
    QByteArray text;
    for (std::int64_t i = from; i < from + count; ++i)
        text += hostLine(i);
    return text;
}

struct Tail {
    engine::MessengerLink link;
    engine::PlatformThread platform;
    FakeCoreHost host {link.platformSide(), platform.runner()};
    quorval::VmxChannel channel {&link.appSide()};
    std::unique_ptr<quorval::VmxProvider> provider;

    Tail()
    {
        quorval::VmxProvider::Options options;
        options.clock = std::make_shared<ManualClock>();
        options.refreshRuleSets = [] {};
        provider = std::make_unique<quorval::VmxProvider>(channel, std::move(options));
        testing_support::waitUntil([&] { return provider->serviceLog().logFile().has_value(); });
        // The first read, started at once, before any tick is timed.
        testing_support::waitUntil([&] { return !provider->serviceLog().isReading(); });
    }
    bool tick() { return testing_support::runTask(provider->readNewLogBytes()); }
    std::int64_t offset() const { return provider->serviceLog().logOffset(); }
    std::int64_t fileSize() const { return QFileInfo(host.logPath()).size(); }
};

// A tick after `range(1)` new lines, with `range(0)` MiB already read.
void BM_TickAfterNewLines(benchmark::State& state)
{
    Tail tail;
    const std::int64_t fileBytes = state.range(0) << 20;
    std::int64_t next = 0;
    while (tail.fileSize() < fileBytes) {
        tail.host.appendLog(lines(next, 10'000));
        next += 10'000;
    }
    if (!tail.tick() || tail.offset() != tail.fileSize()) {
        state.SkipWithError("the first read did not reach the end");
        return;
    }
    std::int64_t newBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = tail.offset();
        tail.host.appendLog(lines(next, state.range(1)));
        next += state.range(1);
        state.ResumeTiming();
        tail.tick();
        newBytes += tail.offset() - before;
    }
    state.counters["file_MiB"] = static_cast<double>(tail.offset()) / (1 << 20);
    state.counters["new_bytes_per_tick"] = static_cast<double>(newBytes) / state.iterations();
    state.SetBytesProcessed(newBytes);
}
BENCHMARK(BM_TickAfterNewLines)
    ->ArgsProduct({{0, 8, 64}, {10, 1000}})
    ->ArgNames({"file_MiB", "new_lines"})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// 100,000 lines appended by a writer thread in bursts while the tail ticks;
// the cost per new byte of the first and the last quarter of the ticks
// shows whether a tick follows the file's size.
void BM_Append100000LinesWhileTailing(benchmark::State& state)
{
    constexpr std::int64_t kLines = 100'000;
    constexpr std::int64_t kBurst = 100;
    for (auto _ : state) {
        Tail tail;
        std::atomic<bool> written = false;
        std::thread writer([&] {
            for (std::int64_t i = 0; i < kLines; i += kBurst) {
                tail.host.appendLog(lines(i, kBurst));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            written = true;
        });
        struct Tick {
            double seconds;
            std::int64_t bytes;
        };
        std::vector<Tick> ticks;
        const auto begin = Clock::now();
        while (true) {
            const bool last = written;
            const std::int64_t before = tail.offset();
            const auto start = Clock::now();
            tail.tick();
            const std::int64_t read = tail.offset() - before;
            if (read > 0)
                ticks.push_back({std::chrono::duration<double>(Clock::now() - start).count(), read});
            if (last && tail.offset() == tail.fileSize())
                break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        writer.join();

        const QStringList kept = tail.provider->logs();
        if (kept.size() != quorval::VmxServiceLog::kMaxLines || kept.back().toUtf8() + '\n' != hostLine(kLines - 1)) {
            state.SkipWithError("the tail lost or changed lines");
            return;
        }
        auto nsPerByte = [&](std::size_t from, std::size_t to) {
            double seconds = 0;
            std::int64_t bytes = 0;
            for (std::size_t i = from; i < to; ++i) {
                seconds += ticks[i].seconds;
                bytes += ticks[i].bytes;
            }
            return bytes ? seconds * 1e9 / static_cast<double>(bytes) : 0.0;
        };
        const std::size_t quarter = ticks.size() / 4;
        double total = 0;
        for (const Tick& tick : ticks)
            total += tick.seconds;
        state.counters["ticks"] = static_cast<double>(ticks.size());
        state.counters["us_per_tick"] = ticks.empty() ? 0 : total * 1e6 / static_cast<double>(ticks.size());
        state.counters["bytes_per_tick"] = static_cast<double>(tail.offset()) / static_cast<double>(ticks.size());
        state.counters["ns_per_byte_first_quarter"] = nsPerByte(0, quarter);
        state.counters["ns_per_byte_last_quarter"] = nsPerByte(ticks.size() - quarter, ticks.size());
        state.counters["file_MiB"] = static_cast<double>(tail.offset()) / (1 << 20);
    }
}
BENCHMARK(BM_Append100000LinesWhileTailing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
