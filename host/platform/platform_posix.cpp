// The platform layer on Linux: the answers this host has where the Windows
// facilities do not exist.

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace platform {

namespace {

// The value of one "Name:\tvalue" line of /proc/self/status, if present.
std::optional<std::string> procStatusField(std::string_view name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The size test comes first so that the character after the name is in range, and the
        // colon keeps a name from matching a longer one. For "CapEff" in
        // "CapEff:\t0000000000001000" the colon is at 6 and the value starts at 8.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':') {
            const auto start = line.find_first_not_of(" \t", name.size() + 1);
            // A field with no value gives an empty text, distinct from nullopt for a field that is
            // missing; callers have to test for both.
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return std::nullopt;
}

// An environment variable that holds an absolute path; relative values are
// ignored, as the XDG rules ask, so nothing lands in the working folder.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

// A bit position in the CapEff mask, used as a shift count and not as a mask.
constexpr unsigned kCapNetAdmin = 12;

// Codes are in lower case because languageIdFromLocale lowers the language before it compares.
struct LanguageId {
    std::string_view code;
    std::uint16_t id;
};

// ISO 639 codes to the Windows language id of their main variant.
constexpr LanguageId kLanguageIds[] = {{"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"cs", 0x0405}, {"da", 0x0406},
    {"de", 0x0407}, {"el", 0x0408}, {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D},
    {"hu", 0x040E}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414}, {"no", 0x0414},
    {"pl", 0x0415}, {"pt", 0x0416}, {"ro", 0x0418}, {"ru", 0x0419}, {"hr", 0x041A}, {"sk", 0x041B}, {"sv", 0x041D},
    {"th", 0x041E}, {"tr", 0x041F}, {"ur", 0x0420}, {"id", 0x0421}, {"uk", 0x0422}, {"sl", 0x0424}, {"et", 0x0425},
    {"lv", 0x0426}, {"lt", 0x0427}, {"fa", 0x0429}, {"vi", 0x042A}, {"hi", 0x0439}, {"ms", 0x043E}, {"bn", 0x0445},
    {"km", 0x0453}, {"lo", 0x0454}, {"my", 0x0455}, {"fil", 0x0464}};

struct TerritoryId {
    std::string_view territory;
    std::uint16_t id;
};

// The first row doubles as the answer for Chinese without a listed territory, so the order
// matters.
constexpr TerritoryId kChineseIds[] = {{"CN", 0x0804}, {"TW", 0x0404}, {"HK", 0x0C04}, {"SG", 0x1004}, {"MO", 0x1404}};

constexpr std::uint16_t kEnglishUs = 0x0409;

// "ll[_TT][.codeset][@modifier]" → Windows language id.
std::uint16_t languageIdFromLocale(std::string_view locale)
{
    const auto languageEnd = locale.find_first_of("_-.@");
    std::string language(locale.substr(0, languageEnd));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view territory;
    // Only a separator directly after the language starts a territory. "pt_PT.UTF-8" gives "PT",
    // while in "de.UTF-8" the first mark found is the dot, so the later hyphen is not taken for
    // one.
    if (languageEnd != std::string_view::npos && (locale[languageEnd] == '_' || locale[languageEnd] == '-')) {
        territory = locale.substr(languageEnd + 1);
        territory = territory.substr(0, territory.find_first_of(".@"));
    }
    if (language == "zh") {
        for (const auto& entry : kChineseIds) {
            if (entry.territory == territory)
                return entry.id;
        }
        return kChineseIds[0].id;
    }
    // Has to come before the table, whose single "pt" row would answer 0x0416 for Portugal too.
    if (language == "pt" && territory == "PT")
        return 0x0816;
    for (const auto& entry : kLanguageIds) {
        if (entry.code == language)
            return entry.id;
    }
    // Locales such as "C" and "POSIX" match no row and end up here.
    return kEnglishUs;
}

} // namespace

// There is no console to attach to, so this reports success without doing anything.
bool AttachParentConsole()
{
    return true;
}

bool IsDebuggerAttached()
{
    // The kernel reports the process id of the tracer here, and 0 when there is none. An
    // unreadable or missing field counts as no debugger.
    const auto tracer = procStatusField("TracerPid");
    return tracer && !tracer->empty() && *tracer != "0";
}

void OpenDebugConsole()
{
}

bool InitializeComApartment()
{
    return true;
}

void UninitializeComApartment()
{
}

std::vector<std::string> AppArgumentsFromCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (!file)
        return {};
    // Read whole and in binary, since the NULs between the arguments have to survive.
    const std::string commandLine {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    // Each argument ends in a NUL; the first is the program path.
    bool first = true;
    for (std::size_t start = 0; start < commandLine.size();) {
        auto end = commandLine.find('\0', start);
        // A last argument without its NUL runs to the end of the data; start then passes the size
        // and the loop ends. For "app\0-v\0" start goes 0, 4, 7, and 7 is the size.
        if (end == std::string::npos)
            end = commandLine.size();
        std::string argument = commandLine.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            continue;
        }
        // An argument that is not UTF-8 becomes an empty text instead of being dropped, so the
        // ones after it keep their positions.
        arguments.push_back(IsValidUtf8(argument) ? std::move(argument) : std::string());
    }
    return arguments;
}

std::optional<std::filesystem::path> ExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return std::nullopt;
    return path;
}

void TerminateCurrentProcess(std::uint32_t exitCode)
{
    // Ends at once: no atexit handlers, no static destructors and no flush of stdio buffers. A
    // waiting parent sees only the low 8 bits, so 256 reads as 0.
    _exit(static_cast<int>(exitCode));
}

// Root passes by its effective user id. Any other user passes only with the network administration
// capability in the effective set.
bool IsAdministrator()
{
    if (geteuid() == 0)
        return true;
    const auto effective = procStatusField("CapEff");
    if (!effective || effective->empty())
        return false;
    char* end = nullptr;
    // The field is hexadecimal without a prefix, hence base 16. When no digit is read, end stays
    // at the start of the text. A value of 0000000000001000 has just bit 12 set and gives true.
    const unsigned long long mask = std::strtoull(effective->c_str(), &end, 16);
    if (end == effective->c_str())
        return false;
    return (mask >> kCapNetAdmin) & 1U;
}

std::optional<std::uint32_t> ReadEnableLuaPolicy()
{
    return std::nullopt;
}

bool IsUacEnabledByPolicy()
{
    return false;
}

std::uint32_t LaunchElevated(const std::filesystem::path&)
{
    return kErrorNotSupported;
}

// XDG_CONFIG_HOME wins, then .config under HOME. With neither set to an absolute path there is no
// answer, and no folder is guessed.
std::optional<std::filesystem::path> RoamingAppDataFolder()
{
    if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME"))
        return config;
    if (auto home = absoluteFromEnvironment("HOME"))
        return *home / ".config";
    return std::nullopt;
}

// On this system there is always an answer, as /tmp stands in for an unset, empty or relative
// TMPDIR.
std::optional<std::filesystem::path> TempFolder()
{
    if (auto temp = absoluteFromEnvironment("TMPDIR"))
        return temp;
    return std::filesystem::path("/tmp");
}

std::string PathToUtf8(const std::filesystem::path& path)
{
    // File names here are plain bytes and need not be UTF-8; an empty result means the path cannot
    // be given as text.
    const std::string& native = path.native();
    return IsValidUtf8(native) ? native : std::string();
}

// An empty answer means no problem was found. In prepare mode the folder is also created and
// narrowed; otherwise nothing on disk is changed.
std::string PrivateFolderProblem(const std::filesystem::path& folder, PrivateFolderUse use)
{
    const bool prepare = use == PrivateFolderUse::prepare;
    if (prepare) {
        // A failure to make the parents is not read here, because the mkdir below then fails as
        // well and is reported.
        std::error_code ignored;
        std::filesystem::create_directories(folder.parent_path(), ignored);
        // The last folder is made by mkdir so that it has owner-only rights from the start. One
        // that already exists is left to the checks on the descriptor.
        if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return "cannot create the folder";
    }
    // Opened without following a link, so the checks and the narrowing are
    // of the very folder that was looked at.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return "the folder is a link or not a folder";
        // When only checking, a folder that does not exist yet is no problem.
        if (!prepare && errno == ENOENT)
            return {};
        return "cannot open the folder";
    }
    // The order of the tests matters: the mode is changed only after the owner and the write bits
    // have passed. In prepare mode 0755 is narrowed to 0700, but 0775 is refused, not repaired.
    struct stat info { };
    std::string why;
    if (::fstat(fd, &info) != 0)
        why = "cannot read the folder's owner";
    else if (info.st_uid != ::geteuid())
        why = "the folder belongs to another user";
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        why = "other users may write to the folder";
    else if (prepare && (info.st_mode & 0777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0)
        why = "cannot make the folder private";
    ::close(fd);
    return why;
}

std::FILE* OpenSharedFile(const std::filesystem::path& path, FileOpen how)
{
    // CLOEXEC: the tunnel core's child processes must not inherit the handle.
    const bool truncate = how == FileOpen::truncate;
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    // The stream mode has to agree with the open flags. On success the stream owns the descriptor;
    // on failure it is still ours to close.
    std::FILE* file = ::fdopen(fd, truncate ? "w" : "a");
    if (!file)
        ::close(fd);
    return file;
}

std::optional<std::uint64_t> OpenFileSize(std::FILE* file)
{
    // Seeking writes out buffered data first, so the size includes it. The position is left at the
    // end of the file.
    if (!file || fseeko(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const off_t end = ftello(file);
    if (end < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

bool IsOpenFileAt(std::FILE* file, const std::filesystem::path& path)
{
    struct stat open { };
    struct stat named { };
    // A link put in the file's place is not the file.
    if (!file || ::fstat(::fileno(file), &open) != 0 || ::lstat(path.c_str(), &named) != 0)
        return false;
    // Device and inode together identify a file. After a rename and a new file under the old name
    // the inodes differ, which gives false.
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::uint16_t UserDefaultUILanguage()
{
    // POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides, even if its language is unknown: LC_ALL=C
        // gives US English although LANG says de_DE.
        if (value && *value)
            return languageIdFromLocale(value);
    }
    return kEnglishUs;
}

std::optional<bool> SystemUsesDarkTheme()
{
    return std::nullopt;
}

bool SetDarkTitleBar(void*, bool)
{
    return false;
}

std::optional<MonitorArea> MonitorNearestPoint(int, int)
{
    return std::nullopt;
}

} // namespace platform
