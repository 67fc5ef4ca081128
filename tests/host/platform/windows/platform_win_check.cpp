// Console checks of the Windows platform layer, the window's sizing
// message and the event filter that hands it over (compiled against the
// stand-ins in qt_stand_in/, as no build of the toolkit exists for MinGW),
// the log file, the tunnel bridge's set-up and the executable's resources
// (linked in from host/quorval.rc), run under wine by scripts/check-windows.
// GoogleTest is not built for MinGW, so this is its own small harness: it
// prints each failure, then "N passed, N failed", and exits non-zero when
// anything failed.
//
//   platform_win_check --checks ARGS...   the console checks
//   platform_win_check --window           the checks that need a display
//   platform_win_check --unicode-folder   the log file and the core set-up
//                                         under a user folder named "José"
//   platform_win_check --terminate CODE   ends itself through the layer
//   platform_win_check                    the elevated copy: leaves a marker

#include "fake_core.h"
#include "golden_sizing_filter.h"
#include "golden_sizing_win.h"
#include "log_file.h"
#include "platform/platform_win.h"
#include "vpn_service.h"

#include <share.h>
#include <winver.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counted up by check() and turned into the exit code by report().
int passed = 0;
int failed = 0;

// Takes the text and line as arguments so that table-driven checks can name their case. std::endl
// flushes each failure at once, so it still shows if a later check crashes.
void check(bool condition, const std::string& what, int line)
{
    if (condition) {
        ++passed;
        return;
    }
    ++failed;
    std::cout << "FAILED line " << line << ": " << what << std::endl;
}

// A macro, because it needs the condition's source text and the caller's line. A failure does not
// end the function, so callers test a value again before they use it.
#define CHECK(condition) check((condition), #condition, __LINE__)

// A key used by these checks alone, so deleting its whole tree touches no real setting.
const wchar_t kCheckKey[] = L"Software\\Quorval Platform Check";
const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Binary mode keeps CR LF pairs as they are on disk, and callers compare them. A file that cannot
// be opened reads as empty.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The parent and the copy it starts each work this path out for themselves, so it has to come out
// the same in both processes.
fs::path elevatedMarker()
{
    return platform::TempFolder().value_or(fs::path(L"C:\\")) / L"quorval-platform-check-elevated";
}

// RegSetKeyValueW creates the key when it is missing, which checkRegistry relies on after deleting
// it.
void setDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

void checkFolders()
{
    const auto roaming = platform::RoamingAppDataFolder();
    CHECK(roaming.has_value());
    if (roaming) {
        CHECK(roaming->is_absolute());
        CHECK(fs::is_directory(*roaming));
    }
    const auto temp = platform::TempFolder();
    CHECK(temp.has_value());
    if (temp)
        CHECK(fs::is_directory(*temp));

    // U+00E9 becomes the two bytes c3 a9 and U+5938 the three bytes e5 a4 b8.
    CHECK(platform::PathToUtf8(fs::path(L"C:\\caf\u00e9\\\u5938")) == "C:\\caf\xc3\xa9\\\xe5\xa4\xb8");
    const wchar_t loneSurrogate[] = {L'C', L':', L'\\', 0xD800, 0};
    CHECK(platform::PathToUtf8(fs::path(loneSurrogate)).empty());

    const auto executable = platform::ExecutablePath();
    CHECK(executable.has_value());
    if (executable)
        CHECK(executable->extension() == L".exe");
}

void checkRights()
{
    // Wine's user belongs to the Administrators group; asking twice gives
    // the same answer.
    CHECK(platform::IsAdministrator());
    CHECK(platform::IsAdministrator() == platform::IsAdministrator());
    // The machine's policy is not known here, so the answer is compared with the two steps that
    // should lead to it rather than with a fixed value.
    CHECK(platform::IsUacEnabledByPolicy() == platform::UacEnabledFromPolicy(platform::ReadEnableLuaPolicy()));
}

void checkRegistry()
{
    using platform::win::ReadDwordValue;
    // A key left behind by an interrupted run would make the "no key" check fail.
    RegDeleteTreeW(HKEY_CURRENT_USER, kCheckKey);
    CHECK(!ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"EnableLUA")); // no key

    setDword(kCheckKey, L"EnableLUA", 0);
    // A stored 0 has to come back as a value, not as an empty optional: 0 turns UAC off, while a
    // missing value counts as on.
    CHECK(ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"EnableLUA") == 0U);
    CHECK(!platform::UacEnabledFromPolicy(ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"EnableLUA")));
    setDword(kCheckKey, L"EnableLUA", 1);
    CHECK(ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"EnableLUA") == 1U);
    CHECK(!ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"Missing")); // no value

    // A text value is not a number, whatever its bytes.
    const wchar_t zero[] = L"0";
    // With its terminator the text takes 2 x 2 = 4 bytes, exactly the size of a DWORD, so only the
    // value's type gives it away.
    RegSetKeyValueW(HKEY_CURRENT_USER, kCheckKey, L"Text", REG_SZ, zero, sizeof(zero));
    CHECK(!ReadDwordValue(HKEY_CURRENT_USER, kCheckKey, L"Text"));
    RegDeleteTreeW(HKEY_CURRENT_USER, kCheckKey);

    // The dark-theme setting of the current user.
    HKEY personalize = nullptr;
    // Opens the key, or creates it if this user has none; the handle is needed to delete the value
    // further down.
    RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &personalize, nullptr);
    setDword(kPersonalizeKey, L"AppsUseLightTheme", 0);
    CHECK(platform::SystemUsesDarkTheme() == true);
    setDword(kPersonalizeKey, L"AppsUseLightTheme", 1);
    // An empty optional does not equal false, so this demands a real answer. Deleting the value
    // next gives the third state, no setting at all.
    CHECK(platform::SystemUsesDarkTheme() == false);
    RegDeleteValueW(personalize, L"AppsUseLightTheme");
    CHECK(!platform::SystemUsesDarkTheme().has_value());
    RegCloseKey(personalize);
}

// The expected list is argv as main received it, the mode word included, so the layer's reading of
// the real command line has to agree with the C runtime's.
void checkArguments(const std::vector<std::string>& expected)
{
    using platform::win::ArgumentsFromCommandLine;
    using platform::win::Utf16ToUtf8;
    CHECK(platform::AppArgumentsFromCommandLine() == expected);

    // An empty text converts to an empty string; the empty optional is kept for text that cannot
    // be converted.
    CHECK(Utf16ToUtf8(L"") == std::string());
    CHECK(Utf16ToUtf8(L"caf\u00e9") == "caf\xc3\xa9");
    // The pair D83D DE00 is the single code point U+1F600, which takes four bytes in UTF-8.
    const wchar_t paired[] = {0xD83D, 0xDE00, 0};
    CHECK(Utf16ToUtf8(paired) == "\xf0\x9f\x98\x80");
    const wchar_t lone[] = {L'a', 0xDC00, L'b', 0};
    CHECK(!Utf16ToUtf8(lone).has_value());

    std::wstring commandLine = L"C:\\Quorval\\Quorval.exe plain \"two words\" caf\u00e9 bad";
    // This puts a lone surrogate inside the fourth argument, between "bad" and "x". That argument
    // comes back empty but keeps its place, so "last" is still the fifth.
    commandLine.push_back(static_cast<wchar_t>(0xD800));
    commandLine += L"x last";
    const std::vector<std::string> split = {"plain", "two words", "caf\xc3\xa9", "", "last"};
    CHECK(ArgumentsFromCommandLine(commandLine.c_str()) == split);
    CHECK(ArgumentsFromCommandLine(L"C:\\Quorval\\Quorval.exe").empty());
}

void checkProcess()
{
    CHECK(platform::InitializeComApartment());
    CHECK(platform::InitializeComApartment()); // already in it: still fine
    // COM counts initializations per thread, so both successful calls above need their own
    // counterpart.
    platform::UninitializeComApartment();
    platform::UninitializeComApartment();

    CHECK(platform::PrimaryLanguage(platform::UserDefaultUILanguage()) != 0);

    const auto executable = platform::ExecutablePath();
    if (!executable)
        return;
    // The path is quoted because it may contain spaces. CreateProcessW may write into the command
    // line it is given, so it gets a buffer of our own and not a literal.
    std::wstring commandLine = L"\"" + executable->wstring() + L"\" --terminate 7";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    const BOOL started
        = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    CHECK(started);
    if (started) {
        // The wait is limited to 30 seconds. A copy still running then reports STILL_ACTIVE (259),
        // so the check fails instead of hanging.
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CHECK(code == 7);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    // Wine has no UAC prompt: "runas" just starts the copy, which leaves a
    // marker behind.
    std::error_code ignored;
    // A marker from an earlier run would pass for the new copy's. Usually there is none, so the
    // error does not matter.
    fs::remove(elevatedMarker(), ignored);
    CHECK(platform::LaunchElevated(*executable) == 0);
    bool appeared = false;
    // The copy runs on its own after the launch, so its marker is polled for: 300 rounds of 100
    // ms, about 30 seconds at most.
    for (int i = 0; i < 300 && !appeared; ++i) {
        appeared = fs::exists(elevatedMarker());
        if (!appeared)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    CHECK(appeared);
    fs::remove(elevatedMarker(), ignored);
    CHECK(platform::LaunchElevated(L"C:\\no\\such\\program.exe") != 0);
}

void checkSharedFiles()
{
    const fs::path path = platform::TempFolder().value_or(L"C:\\") / L"quorval-shared-check.txt";
    std::FILE* writer = platform::OpenSharedFile(path, platform::FileOpen::truncate);
    CHECK(writer != nullptr);
    if (!writer)
        return;
    // Another reader and writer may hold the file meanwhile.
    std::FILE* reader = _wfsopen(path.c_str(), L"r", _SH_DENYNO);
    CHECK(reader != nullptr);
    // Opened while the writer and the reader still hold the file, so all three have to share it.
    std::FILE* appender = platform::OpenSharedFile(path, platform::FileOpen::append);
    CHECK(appender != nullptr);
    std::fputs("a\n", writer);
    // Closing flushes the writer. Its "a\n" is on disk as three bytes, a CR LF, which is the size
    // the appender then sees.
    std::fclose(writer);
    if (appender) {
        CHECK(platform::OpenFileSize(appender) == 3U);
        std::fputs("b\n", appender);
        std::fclose(appender);
    }
    if (reader)
        std::fclose(reader);
    CHECK(readBytes(path) == "a\r\nb\r\n"); // text mode writes CR LF
    fs::remove(path);
}

void checkLogFile()
{
    const auto roaming = platform::RoamingAppDataFolder();
    if (!roaming)
        return;
    const fs::path base = *roaming / L"com.brenmoor.quorval";
    const fs::path log = base / L"debug.log";
    CHECK(GetLogFilePath() == platform::PathToUtf8(log));

    fs::create_directories(base);
    // The first append of this process has to replace what an earlier run left, so the file gets
    // known content to look for.
    std::ofstream(log) << "left from the last run\n";
    // One text with three lines: the first loses its surrounding spaces, the second its colour
    // codes, and the third stays although it starts with DEBUG. Only the next text, which itself
    // begins with DEBUG, is dropped.
    AppendToLogFile("  hello \n\x1b[1;31mred\x1b[0m\nDEBUG kept as a later line\n");
    AppendToLogFile("DEBUG dropped");
    const std::string content = readBytes(log);
    CHECK(content.find("left from the last run") == std::string::npos);
    CHECK(content.find("] App version: 1.8.26+211\r\n") != std::string::npos);
    CHECK(content.find("] Log file initialized\r\n") != std::string::npos);
    CHECK(content.find("] hello\r\n") != std::string::npos);
    CHECK(content.find("] red\r\n") != std::string::npos);
    CHECK(content.find("] DEBUG kept as a later line\r\n") != std::string::npos);
    CHECK(content.find("dropped") == std::string::npos);

    // The app reads the file while the host writes it.
    std::FILE* reader = _wfsopen(log.c_str(), L"r", _SH_DENYNO);
    CHECK(reader != nullptr);
    // Grows the file to one byte over 8 MiB (8 x 1024 x 1024 = 8,388,608) without writing it out,
    // so the next append has to start it over, and does so while the reader still has it open.
    fs::resize_file(log, 8'388'609);
    AppendToLogFile("after rotation");
    if (reader)
        std::fclose(reader);
    CHECK(readBytes(log).starts_with("[log rotated: previous 8388608 bytes discarded]\r\n["));

    const std::string rules = GetRuleSetDir();
    CHECK(rules == platform::PathToUtf8(base / L"rules"));
    // Asking for the rules folder is expected to create it too.
    CHECK(fs::is_directory(base / L"rules"));
}

// The executable's resources, read back as Windows reads them: icon group
// 101, the manifest and the version block.
void checkIconGroup(HMODULE self)
{
    const HRSRC group = FindResourceA(self, MAKEINTRESOURCEA(101), RT_GROUP_ICON);
    CHECK(group != nullptr);
    if (!group)
        return;
    // The group's header: reserved, type 1 (icon), the image count, then one
    // 14-byte entry per image with its width first (0 for 256).
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(self, group)));
    const DWORD size = SizeofResource(self, group);
    CHECK(bytes != nullptr && size >= 6);
    if (!bytes || size < 6)
        return;
    // Reads a 16-bit number stored low byte first: the bytes 07 00 give 7.
    const auto word = [bytes](std::size_t at) { return static_cast<int>(bytes[at] | bytes[at + 1] << 8); };
    CHECK(word(2) == 1);
    const int count = word(4);
    // For the seven images expected below this is 6 + 14 x 7 = 104 bytes.
    CHECK(size >= 6 + 14 * static_cast<DWORD>(count));
    std::vector<int> widths;
    // The size is tested again for each entry, because a failed check above does not stop the
    // function and a wrong count would lead past the resource's end.
    for (int i = 0; i < count && size >= 6 + 14 * static_cast<DWORD>(i + 1); ++i)
        widths.push_back(bytes[6 + 14 * i] == 0 ? 256 : bytes[6 + 14 * i]);
    const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    CHECK(widths == sizes);

    // Each image decodes at its own size.
    for (const int edge : sizes) {
        const auto icon = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(101), IMAGE_ICON, edge, edge, 0));
        CHECK(icon != nullptr);
        if (!icon)
            continue;
        ICONINFO info {};
        // Zeroed, so if the calls below fail the size stays 0 x 0 and the size check fails as
        // well.
        BITMAP bitmap {};
        CHECK(GetIconInfo(icon, &info) && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) == sizeof(bitmap));
        if (bitmap.bmWidth != edge || bitmap.bmHeight != edge)
            std::cout << "icon of " << edge << " px is " << bitmap.bmWidth << " x " << bitmap.bmHeight << std::endl;
        CHECK(bitmap.bmWidth == edge && bitmap.bmHeight == edge);
        // GetIconInfo hands out copies of both bitmaps, which the caller has to delete besides the
        // icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

void checkManifest(HMODULE self)
{
    // Windows takes an executable's own manifest from resource id 1.
    const HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(1), RT_MANIFEST);
    CHECK(resource != nullptr);
    if (!resource)
        return;
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(self, resource)));
    // Resource data has no terminator, so its length has to come from SizeofResource.
    const std::string manifest = bytes ? std::string(bytes, SizeofResource(self, resource)) : std::string();
    CHECK(manifest.find(R"(<requestedExecutionLevel level="asInvoker")") != std::string::npos);
    CHECK(manifest.find(">PerMonitorV2</dpiAwareness>") != std::string::npos);
    CHECK(manifest.find(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)") != std::string::npos);
    // The loader read it: the process runs aware of each monitor's scale.
    CHECK(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) == DPI_AWARENESS_PER_MONITOR_AWARE);
}

void checkVersionBlock()
{
    const auto executable = platform::ExecutablePath();
    CHECK(executable.has_value());
    if (!executable)
        return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable->c_str(), &ignored);
    std::vector<BYTE> block(size);
    // A size of 0 means there is no version block, and the second call is then not made.
    const bool read = size > 0 && GetFileVersionInfoW(executable->c_str(), 0, size, block.data());
    CHECK(read);
    if (!read)
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into the block rather than copies, so the block has to
    // outlive every value read from it here.
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
    if (fixed) {
        CHECK(fixed->dwSignature == VS_FFI_SIGNATURE);
        // MAKELONG takes the low word first: (8, 1) is 1.8 and (211, 26) is 26.211, together
        // 1.8.26.211.
        CHECK(fixed->dwFileVersionMS == MAKELONG(8, 1) && fixed->dwFileVersionLS == MAKELONG(211, 26));
        CHECK(fixed->dwProductVersionMS == MAKELONG(8, 1) && fixed->dwProductVersionLS == MAKELONG(211, 26));
        CHECK(fixed->dwFileType == VFT_APP);
    }

    WORD* translations = nullptr;
    CHECK(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
    // The length comes in bytes. Two pairs of language and code page are four words, so 8 bytes
    // are expected.
    const std::vector<WORD> pairs
        = translations ? std::vector<WORD>(translations, translations + length / sizeof(WORD)) : std::vector<WORD>();
    CHECK(pairs == std::vector<WORD>({0x0409, 1252, 0x0404, 1200}));

    const std::vector<std::pair<std::wstring, std::wstring>> strings = {
        {L"CompanyName", L"Brenmoor"},
        {L"FileDescription", L"Quorval"},
        {L"FileVersion", L"1.8.26+211"},
        {L"InternalName", L"Quorval"},
        {L"OriginalFilename", L"Quorval.exe"},
        {L"ProductName", L"Quorval"},
        {L"ProductVersion", L"1.8.26+211"},
    };
    // A table's name is its language and code page in hex, matching the pairs above: 1252 is 04e4
    // and 1200 is 04b0.
    for (const wchar_t* table : {L"040904e4", L"040404b0"}) {
        for (const auto& [name, expected] : strings) {
            const std::wstring query = L"\\StringFileInfo\\" + std::wstring(table) + L"\\" + name;
            wchar_t* value = nullptr;
            const bool found = VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length);
            // A string that is not found reads as empty, which none of the expected texts is, so
            // it fails like a wrong one.
            const std::wstring text = found && value ? std::wstring(value) : std::wstring();
            // CHECK would print only "text == expected", so the query and the text found are
            // printed first.
            if (text != expected)
                std::cout << platform::PathToUtf8(query) << " reads \"" << platform::PathToUtf8(text) << "\""
                          << std::endl;
            CHECK(text == expected);
        }
    }
}

void checkResources()
{
    // The handle of the running executable itself; it is not counted, so it needs no release.
    const HMODULE self = GetModuleHandleW(nullptr);
    checkIconGroup(self);
    checkManifest(self);
    checkVersionBlock();
}

// Points this user's roaming application-data folder elsewhere for as long
// as it lives, through the shell's per-user folder setting.
class RoamingFolderOverride {
public:
    // Saves the present setting before overwriting it, and creates the new folder so that the
    // setting names one that exists.
    explicit RoamingFolderOverride(const fs::path& folder)
    {
        std::wstring old(1024, L'\0');
        // The registry calls count bytes, not characters: 1024 characters are 2048 bytes.
        DWORD size = static_cast<DWORD>(old.size() * sizeof(wchar_t));
        // RRF_NOEXPAND reads the text with variables such as %USERPROFILE% still in it. An
        // expanded copy, once restored, would tie the setting to a fixed path.
        if (RegGetValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"AppData",
                RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &oldType_, old.data(), &size)
            == ERROR_SUCCESS)
            old_ = std::wstring(old.c_str());
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        const std::wstring& value = folder.native();
        // The size includes the terminator, as REG_SZ data should.
        RegSetKeyValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"AppData", REG_SZ, value.c_str(),
            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    // Restores the old text together with its old type, since an expandable value put back as
    // plain REG_SZ would no longer be expanded. Where no value was read, the new one is deleted.
    ~RoamingFolderOverride()
    {
        if (old_)
            RegSetKeyValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"AppData", oldType_, old_->c_str(),
                static_cast<DWORD>((old_->size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFoldersKey, L"AppData");
    }
    RoamingFolderOverride(const RoamingFolderOverride&) = delete;
    RoamingFolderOverride& operator=(const RoamingFolderOverride&) = delete;

private:
    static constexpr wchar_t kShellFoldersKey[]
        = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    std::optional<std::wstring> old_;
    DWORD oldType_ = REG_EXPAND_SZ;
};

// A user whose folder name is not ASCII: the paths the app and the core are
// handed name the folders that were created, and nothing lands in a folder
// misread through the ANSI code page ("JosÃ©").
void checkUnicodeFolder()
{
    const auto original = platform::RoamingAppDataFolder();
    CHECK(original.has_value());
    if (!original)
        return;
    // Three steps up from the roaming folder, past Roaming, AppData and the user's own folder,
    // lies the folder that holds all users.
    const fs::path users = original->parent_path().parent_path().parent_path();
    const fs::path user = users / L"Jos\u00e9";
    // The UTF-8 form of U+00E9 is the bytes c3 a9; taken as two Windows-1252 characters they are
    // U+00C3 and U+00A9.
    const fs::path misread = users / L"Jos\u00c3\u00a9";
    std::error_code ignored;
    // Both folders have to be gone at the start, or a leftover could decide the checks below.
    fs::remove_all(user, ignored);
    fs::remove_all(misread, ignored);
    {
        const fs::path roaming = user / L"AppData" / L"Roaming";
        // Lives only in this block, so the old setting is back before the last checks. The service
        // is declared after it and therefore destroyed first, while the folder is still
        // redirected.
        const RoamingFolderOverride override(roaming);
        CHECK(platform::RoamingAppDataFolder() == roaming);
        const fs::path base = roaming / L"com.brenmoor.quorval";
        const std::string baseText = platform::PathToUtf8(base);

        CHECK(GetLogFilePath() == platform::PathToUtf8(base / L"debug.log"));
        CHECK(GetRuleSetDir() == platform::PathToUtf8(base / L"rules"));
        CHECK(fs::is_directory(base / L"rules"));

        VPNService service;
        CHECK(service.Start(R"({"outbounds":[]})"));
        const char* setupBase = FakeCoreSetupBase();
        const char* setupWorking = FakeCoreSetupWorking();
        // The null test has to come first, as comparing a null pointer with a std::string is
        // undefined. The comparison itself is of the texts, not of the pointers.
        CHECK(setupBase && setupBase == baseText);
        CHECK(setupWorking && setupWorking == baseText);
        CHECK(fs::is_directory(base));
        // The fake core's own line in this file shows that the callback handed over at the start
        // leads to the same log.
        const std::string log = readBytes(base / L"debug.log");
        CHECK(log.find("] Log file initialized\r\n") != std::string::npos);
        CHECK(log.find("] Service started successfully\r\n") != std::string::npos);
        CHECK(log.find("] INFO fake core: service running\r\n") != std::string::npos);
        CHECK(service.Stop());
    }
    // Looked for only after the service has stopped, so a folder made at any point of its run
    // would be found.
    CHECK(!fs::exists(misread));
    CHECK(platform::RoamingAppDataFolder() == original);
    fs::remove_all(user, ignored);
    fs::remove_all(misread, ignored);
}

void checkWindow()
{
    const auto monitor = platform::MonitorNearestPoint(10, 10);
    CHECK(monitor.has_value());
    if (monitor) {
        CHECK(monitor->monitor.width() > 0 && monitor->monitor.height() > 0);
        CHECK(monitor->work.width() > 0 && monitor->work.height() > 0);
        // The work area is the monitor without the taskbar: it may be as wide as the monitor but
        // not wider.
        CHECK(monitor->work.width() <= monitor->monitor.width());
        CHECK(monitor->scale > 0.0);
    }
    // STATIC is a class the system registers, so none has to be set up here. Without WS_VISIBLE
    // the window does not appear.
    const HWND window = CreateWindowExW(0, L"STATIC", L"check", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    if (window) {
        // Wine's window manager may refuse the attribute; the call must
        // still be safe on a live window.
        std::cout << "dark title bar set: " << platform::SetDarkTitleBar(window, true) << std::endl;
        DestroyWindow(window);
    }
}

// Synthetic sizing messages for each edge and corner of a 1000 x 500
// window at (100, 100): the dragged edge stays, the other one follows.
void checkGoldenSizing()
{
    struct Case {
        const char* what;
        WPARAM edge;
        RECT expected;
    };
    // The two sides keep the golden ratio, about 1.618. A width of 1000 asks for a height of 618,
    // so the bottom goes to 100 + 618 = 718, or the top to 600 - 618 = -18. A height of 500 asks
    // for a width of 809, so the right edge goes to 909.
    const Case cases[] = {
        {"left", WMSZ_LEFT, {100, 100, 1100, 718}}, // width dragged: height follows
        {"right", WMSZ_RIGHT, {100, 100, 1100, 718}},
        {"top", WMSZ_TOP, {100, 100, 909, 600}}, // height dragged: width follows
        {"bottom", WMSZ_BOTTOM, {100, 100, 909, 600}},
        {"top left", WMSZ_TOPLEFT, {100, -18, 1100, 600}}, // a top corner moves the top edge
        {"top right", WMSZ_TOPRIGHT, {100, -18, 1100, 600}},
        {"bottom left", WMSZ_BOTTOMLEFT, {100, 100, 1100, 718}},
        {"bottom right", WMSZ_BOTTOMRIGHT, {100, 100, 1100, 718}},
    };
    for (const Case& c : cases) {
        // The handler writes its answer into the rectangle, so each case needs a new one.
        RECT rect {100, 100, 1100, 600};
        LRESULT result = 0;
        const bool handled = golden::HandleSizingMessage(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&rect), &result);
        check(handled && result == TRUE, std::string("sizing handled: ") + c.what, __LINE__);
        check(rect.left == c.expected.left && rect.top == c.expected.top && rect.right == c.expected.right
                && rect.bottom == c.expected.bottom,
            std::string("sizing rectangle: ") + c.what + " gave " + std::to_string(rect.left) + ","
                + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom),
            __LINE__);
    }
    // Anything else passes untouched: another message, an unknown edge, no
    // rectangle.
    RECT rect {100, 100, 1100, 600};
    LRESULT result = 0;
    CHECK(!golden::HandleSizingMessage(WM_SIZE, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect), &result));
    // The edge codes run from 1 to 8, so 0 and 9 lie just outside on either side.
    CHECK(!golden::HandleSizingMessage(WM_SIZING, 0, reinterpret_cast<LPARAM>(&rect), &result));
    CHECK(!golden::HandleSizingMessage(WM_SIZING, 9, reinterpret_cast<LPARAM>(&rect), &result));
    CHECK(!golden::HandleSizingMessage(WM_SIZING, WMSZ_RIGHT, 0, &result));
    // All four calls share the rectangle and the result, so one look at the end covers them.
    CHECK(rect.left == 100 && rect.top == 100 && rect.right == 1100 && rect.bottom == 600 && result == 0);
}

// The filter the application calls with each native message: a WM_SIZING
// of its own window is answered as the handler answers it, anything else
// passes untouched.
void checkGoldenSizingFilter()
{
    // Synthetic handles: the filter only compares them.
    const HWND own = reinterpret_cast<HWND>(0x1000);
    const HWND other = reinterpret_cast<HWND>(0x2000);
    QWindow window(reinterpret_cast<WId>(own));
    GoldenSizingFilter filter(&window);
    // Builds the message as the system sends it, with the address of the rectangle in lParam. The
    // right edge is the one dragged, so a width of 1000 has to give a height of 618.
    const auto sizing = [](HWND hwnd, UINT message, RECT* rect) {
        MSG native {};
        native.hwnd = hwnd;
        native.message = message;
        native.wParam = WMSZ_RIGHT;
        native.lParam = reinterpret_cast<LPARAM>(rect);
        return native;
    };
    const auto untouched = [](const RECT& rect) {
        return rect.left == 100 && rect.top == 100 && rect.right == 1100 && rect.bottom == 600;
    };

    RECT rect {100, 100, 1100, 600};
    MSG native = sizing(own, WM_SIZING, &rect);
    qintptr result = 0;
    CHECK(filter.nativeEventFilter("windows_generic_MSG", &native, &result));
    CHECK(result == TRUE);
    CHECK(rect.left == 100 && rect.top == 100 && rect.right == 1100 && rect.bottom == 718);

    // Each case differs in one respect from the message taken above, so whatever lets it pass is
    // that one difference.
    const struct {
        const char* what;
        const char* type;
        HWND hwnd;
        UINT message;
        bool created;
        bool withMessage;
    } passing[] = {
        {"another window's drag", "windows_generic_MSG", other, WM_SIZING, true, true},
        {"another message", "windows_generic_MSG", own, WM_SIZE, true, true},
        {"another event type", "windows_dispatcher_MSG", own, WM_SIZING, true, true},
        {"a window not made yet", "windows_generic_MSG", own, WM_SIZING, false, true},
        {"no message", "windows_generic_MSG", own, WM_SIZING, true, false},
    };
    // Built without a handle, unlike the window above, to stand for one that has no native window
    // yet.
    QWindow unmade;
    GoldenSizingFilter early(&unmade);
    for (const auto& c : passing) {
        // New for each case, so a change made in one cannot show up in the next.
        RECT kept {100, 100, 1100, 600};
        MSG message = sizing(c.hwnd, c.message, &kept);
        qintptr answer = 0;
        GoldenSizingFilter& used = c.created ? filter : early;
        const bool taken = used.nativeEventFilter(c.type, c.withMessage ? &message : nullptr, &answer);
        check(!taken && answer == 0 && untouched(kept), std::string("the filter lets pass: ") + c.what, __LINE__);
    }
}

int report()
{
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // LaunchElevated starts the copy without arguments, so an empty list marks that copy: it
    // leaves the marker its parent polls for and ends.
    if (arguments.empty()) {
        std::ofstream(elevatedMarker()) << "started\n";
        return 0;
    }
    // This call is not expected to return. If it did, the run would end with 2 at the unknown mode
    // below, and the parent waiting for 7 would report it.
    if (arguments[0] == "--terminate" && arguments.size() == 2)
        platform::TerminateCurrentProcess(static_cast<std::uint32_t>(std::stoul(arguments[1])));
    if (arguments[0] == "--window") {
        checkWindow();
        return report();
    }
    if (arguments[0] == "--unicode-folder") {
        checkUnicodeFolder();
        return report();
    }
    if (arguments[0] != "--checks")
        return 2;
    checkFolders();
    checkRights();
    checkRegistry();
    // Gets the whole list with "--checks" in front, because the layer reads the same command line
    // and drops only the program path.
    checkArguments(arguments);
    checkProcess();
    checkSharedFiles();
    checkLogFile();
    checkResources();
    checkGoldenSizing();
    checkGoldenSizingFilter();
    return report();
}
