#include "log_file.h"

#include "platform/platform.h"
#include "version.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLogSizeLimit = 8'388'608;
constexpr char kBaseFolderName[] = "com.brenmoor.quorval";
constexpr char kLogFileName[] = "debug.log";
constexpr char kRuleSetFolderName[] = "rules";
constexpr char kEscape = 27;
constexpr std::string_view kTrimmed = " \t\r\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct LogState {
    // Serialises initialisation and every append, so lines of different
    // calls never interleave and size test and truncation are one step.
    std::mutex mutex;
    std::atomic<bool> initialized = false;
    fs::path path; // guarded by mutex
    // Kept open from line to line: the tunnel core can log many lines a
    // second. Guarded by mutex.
    File file;
};

// Built at first use, so callers from other static initialisers are safe.
LogState& logState()
{
    static LogState state;
    return state;
}

// Said once on the console: the log that would say it cannot be written.
void reportRefusedFolder(const fs::path& folder, const std::string& why)
{
    static std::atomic<bool> reported = false;
    if (reported.exchange(true))
        return;
    std::fprintf(stderr, "Quorval cannot use its folder %s: %s. Nothing is written there.\n",
        platform::PathToUtf8(folder).c_str(), why.c_str());
}

// Whether `folder` may hold the profile, made ready for it when `use` is
// prepare. Another user's folder, or one others may write to, is refused:
// anything put there could be read, replaced or linked by them.
bool isPrivateFolder(const fs::path& folder, platform::PrivateFolderUse use)
{
    const std::string why = platform::PrivateFolderProblem(folder, use);
    if (why.empty())
        return true;
    reportRefusedFolder(folder, why);
    return false;
}

// The log file open for appending: the one kept open, unless it was removed
// or replaced since, in which case the path is opened again, in a folder
// that is still fit for it.
std::FILE* appendingFile(LogState& state)
{
    if (state.file && !platform::IsOpenFileAt(state.file.get(), state.path))
        state.file.reset();
    if (!state.file && isPrivateFolder(state.path.parent_path(), platform::PrivateFolderUse::prepare))
        state.file.reset(platform::OpenSharedFile(state.path, platform::FileOpen::append));
    return state.file.get();
}

std::optional<fs::path> baseFolder()
{
    if (auto roaming = platform::RoamingAppDataFolder())
        return *roaming / kBaseFolderName;
    // Without a roaming folder, the temp folder: a bare relative "debug.log"
    // would land in whatever folder the program was started from, and the
    // next run would empty a file there.
    if (auto temp = platform::TempFolder())
        return *temp / kBaseFolderName;
    return std::nullopt;
}

std::optional<fs::path> logFilePath()
{
    if (auto base = baseFolder())
        return *base / kLogFileName;
    return std::nullopt;
}

// Whether TRACE and DEBUG texts are written: the variable's presence, any
// value, looked at once per process.
bool verboseLogging()
{
    static const bool verbose = std::getenv("BRENMOOR_VERBOSE_LOG") != nullptr;
    return verbose;
}

// Only the start of the text counts, behind at most one colour sequence.
bool isTraceOrDebug(std::string_view text)
{
    if (text.size() >= 2 && text[0] == kEscape && text[1] == '[') {
        const auto end = text.find('m', 2);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return text.starts_with("TRACE") || text.starts_with("DEBUG");
}

std::string localTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buffer[32];
    const std::size_t length = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, length);
}

void writeLine(std::FILE* file, std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
}

std::string_view trimmed(std::string_view segment)
{
    const auto first = segment.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos)
        return {};
    const auto last = segment.find_last_not_of(kTrimmed);
    return segment.substr(first, last - first + 1);
}

} // namespace

std::optional<fs::path> GetBaseFolderPath()
{
    auto base = baseFolder();
    if (!base || !isPrivateFolder(*base, platform::PrivateFolderUse::prepare))
        return std::nullopt;
    return base;
}

std::string GetLogFilePath()
{
    const auto path = logFilePath();
    if (!path || !isPrivateFolder(path->parent_path(), platform::PrivateFolderUse::check))
        return {};
    return platform::PathToUtf8(*path);
}

void InitLogFile()
{
    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    if (state.initialized.load(std::memory_order_relaxed))
        return;
    const auto path = logFilePath();
    if (!path)
        return;
    state.path = *path;
    state.initialized.store(true, std::memory_order_release);
    if (!isPrivateFolder(path->parent_path(), platform::PrivateFolderUse::prepare))
        return;

    const File file(platform::OpenSharedFile(*path, platform::FileOpen::truncate));
    if (!file)
        return;
    const std::string prefix = "[" + localTimestamp() + "] ";
    writeLine(file.get(), prefix + "App version: " + kQuorvalVersion);
    writeLine(file.get(), prefix + "Log file initialized");
}

bool IsLogFileInitialized()
{
    return logState().initialized.load(std::memory_order_acquire);
}

void AppendToLogFile(const char* text)
{
    if (!IsLogFileInitialized())
        InitLogFile();
    if (!text)
        return;
    if (!verboseLogging() && isTraceOrDebug(text))
        return;

    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    if (state.path.empty())
        return;
    std::FILE* file = appendingFile(state);
    if (!file)
        return;
    const auto size = platform::OpenFileSize(file);
    if (size && *size > kLogSizeLimit) {
        state.file.reset();
        {
            const File emptied(platform::OpenSharedFile(state.path, platform::FileOpen::truncate));
            if (!emptied)
                return;
            writeLine(emptied.get(), "[log rotated: previous " + std::to_string(kLogSizeLimit) + " bytes discarded]");
        }
        file = appendingFile(state);
        if (!file)
            return;
    }

    const std::string cleaned = StripAnsiCodes(text);
    const std::string prefix = "[" + localTimestamp() + "] ";
    const std::string_view rest(cleaned);
    for (std::size_t start = 0; start <= rest.size();) {
        auto end = rest.find('\n', start);
        if (end == std::string_view::npos)
            end = rest.size();
        const auto line = trimmed(rest.substr(start, end - start));
        if (!line.empty())
            writeLine(file, prefix + std::string(line));
        start = end + 1;
    }
    // The app reads the file while it grows: every call reaches it whole.
    std::fflush(file);
}

std::string StripAnsiCodes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
            const auto end = text.find('m', i + 2);
            if (end == std::string_view::npos)
                break;
            i = end;
            continue;
        }
        result.push_back(text[i]);
    }
    return result;
}

std::string GetRuleSetDir()
{
    const auto base = GetBaseFolderPath();
    if (!base)
        return {};
    const fs::path rules = *base / kRuleSetFolderName;
    std::error_code error;
    fs::create_directory(rules, error);
    // An existing folder is fine; a file of that name, or a link, is not.
    if (error || fs::symlink_status(rules, error).type() != fs::file_type::directory)
        return {};
    return platform::PathToUtf8(rules);
}

void ResetLogFileForTesting()
{
    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    state.initialized.store(false, std::memory_order_release);
    state.path.clear();
    state.file.reset();
}
