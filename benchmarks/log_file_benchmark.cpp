// The host's log file under a steady stream of lines: 1,000 single-line
// appends per iteration, with the number of times the log file was opened
// while they ran (counted by the kernel's file events, not by the code under
// test).

#include "log_file.h"

#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000;

// Opens of files in one folder, as the kernel reports them.
class OpenCounter {
public:
    explicit OpenCounter(const fs::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            // The closes too: the kernel merges an event into an identical one
            // still unread, so opens alone would be undercounted.
            watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool ready() const { return fd_ >= 0 && watch_ >= 0; }

    // Opens of `name` since the last call.
    long take(const std::string& name)
    {
        long opens = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof(buffer));
            if (length <= 0)
                return opens;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len > 0 && name == event->name)
                    ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    int watch_ = -1;
};

void BM_ThousandLogLines(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("quorval-log-benchmark-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    ResetLogFileForTesting();
    InitLogFile();
    const fs::path log = GetLogFilePath();

    OpenCounter counter(log.parent_path());
    if (!counter.ready()) {
        state.SkipWithError("no file events");
        return;
    }
    const std::string line = "[VPNService] a tunnel core line of about the usual length, 0123456789";
    long opens = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i)
            AppendToLogFile(line.c_str());
        state.PauseTiming();
        opens += counter.take(log.filename().string());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["opens_per_1000_lines"]
        = benchmark::Counter(static_cast<double>(opens) / static_cast<double>(state.iterations()));
    ResetLogFileForTesting();
    fs::remove_all(root);
}
BENCHMARK(BM_ThousandLogLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
