// The platform layer on Windows, over the Win32 API.

#include "platform_win.h"

#include <dwmapi.h>
#include <io.h>
#include <knownfolders.h>
#include <objbase.h>
#include <share.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <shlobj.h>

#include <cstdio>
#include <iostream>
#include <memory>

// Older SDK and MinGW headers do not name the title-bar attribute.
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace platform {

namespace win {

std::optional<std::uint32_t> ReadDwordValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD data = 0;
    // Goes in as the room available and comes back as the number of bytes stored.
    DWORD size = sizeof(data);
    const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    // A value of another type would be read as arbitrary bytes.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data))
        return std::nullopt;
    return static_cast<std::uint32_t>(data);
}

std::optional<std::string> Utf16ToUtf8(std::wstring_view text)
{
    // Handled apart because the conversion call fails on a length of 0, which would look like
    // invalid text.
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    // The first call only measures, the second fills. One UTF-16 unit can need several bytes: "é"
    // takes two.
    const int needed
        = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::nullopt;
    std::string converted(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(
            CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, converted.data(), needed, nullptr, nullptr)
        != needed)
        return std::nullopt;
    return converted;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program path. An argument that fails to convert stays as an
    // empty text, so later ones keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf16ToUtf8(split[i]).value_or(std::string()));
    // The array and its strings are one block, so a single LocalFree releases all of it, after the
    // loop has copied what it needs.
    LocalFree(split);
    return arguments;
}

} // namespace win

namespace {

// Counted in wide characters with the closing NUL included, so the longest path that fits has 259.
constexpr DWORD kExecutablePathRoom = 260;
// The DPI that Windows treats as 100 % scaling.
constexpr DWORD kScreenDpi = 96;

const wchar_t kPolicyKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

} // namespace

bool AttachParentConsole()
{
    // Fails when the parent has no console or this process already has one.
    return AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

bool IsDebuggerAttached()
{
    return IsDebuggerPresent() != 0;
}

void OpenDebugConsole()
{
    AllocConsole();
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // Keeps std::cout and std::cerr in step with the C streams that were just reopened.
    std::ios::sync_with_stdio();
}

bool InitializeComApartment()
{
    // A thread already in a single-threaded apartment still counts as success, while one in the
    // other mode gives false. Every true needs one UninitializeComApartment on the same thread; a
    // false must not be paired with one.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void UninitializeComApartment()
{
    CoUninitialize();
}

std::vector<std::string> AppArgumentsFromCommandLine()
{
    return win::ArgumentsFromCommandLine(GetCommandLineW());
}

std::optional<std::filesystem::path> ExecutablePath()
{
    wchar_t buffer[kExecutablePathRoom];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, kExecutablePathRoom);
    // A path that fills the buffer was cut short.
    if (length == 0 || length >= kExecutablePathRoom)
        return std::nullopt;
    return std::filesystem::path(std::wstring(buffer, length));
}

void TerminateCurrentProcess(std::uint32_t exitCode)
{
    // Ends the process without running exit handlers or DLL detach code. The ExitProcess below is
    // reached only if this call fails.
    TerminateProcess(GetCurrentProcess(), exitCode);
    ExitProcess(exitCode);
}

bool IsAdministrator()
{
    // Builds the SID of the built-in Administrators group, which is the same on every machine
    // whatever the group is called in the local language.
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(
            &ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A null token means the one the calling thread runs under. The group has to be enabled in it,
    // so an administrator's process that UAC has not elevated gives false.
    const BOOL tested = CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
    return tested && member;
}

std::optional<std::uint32_t> ReadEnableLuaPolicy()
{
    return win::ReadDwordValue(HKEY_LOCAL_MACHINE, kPolicyKey, L"EnableLUA");
}

bool IsUacEnabledByPolicy()
{
    // An unreadable policy is passed on as nullopt; UacEnabledFromPolicy decides what that means.
    return UacEnabledFromPolicy(ReadEnableLuaPolicy());
}

// Returns 0 once the shell has started the program, otherwise a Win32 error code, for example
// ERROR_CANCELLED when the user declines the prompt.
std::uint32_t LaunchElevated(const std::filesystem::path& executable)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_DEFAULT;
    info.hwnd = nullptr;
    // This verb is what makes the shell ask for elevation.
    info.lpVerb = L"runas";
    info.lpFile = executable.c_str();
    info.lpParameters = nullptr;
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        return 0;
    // Read straight after the failed call, before another API call can overwrite it.
    const DWORD error = GetLastError();
    // A failure must never read as success.
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

std::optional<std::filesystem::path> RoamingAppDataFolder()
{
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder && *folder)
        path = std::filesystem::path(folder);
    // The buffer has to be freed whether or not the call succeeded, and a null pointer is
    // accepted. The path above holds its own copy.
    CoTaskMemFree(folder);
    return path;
}

std::optional<std::filesystem::path> TempFolder()
{
    std::wstring buffer(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // On success the length leaves out the NUL; when the buffer is too small it is the size needed
    // with the NUL. With 261 characters of room, an answer of 300 leads to a second call with 300,
    // which then returns 299.
    if (length > buffer.size()) {
        buffer.assign(length, L'\0');
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    // A second answer that still does not fit is given up rather than tried again.
    if (length == 0 || length > buffer.size())
        return std::nullopt;
    // Cuts off the unused NULs, which would otherwise become part of the path.
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::string PathToUtf8(const std::filesystem::path& path)
{
    return win::Utf16ToUtf8(path.native()).value_or(std::string());
}

std::string PrivateFolderProblem(const std::filesystem::path& folder, PrivateFolderUse use)
{
    // The profile folder's ACL is inherited from the user's own roaming
    // folder; a link could send it anywhere.
    std::error_code error;
    if (use == PrivateFolderUse::prepare)
        std::filesystem::create_directories(folder, error);
    // Looks at the entry itself, so a symbolic link is seen as a link and not as the folder it
    // points to. The error of the creation above is overwritten here; a failed creation shows as a
    // missing folder.
    const auto status = std::filesystem::symlink_status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return use == PrivateFolderUse::check ? std::string() : std::string("cannot create the folder");
    if (error || status.type() != std::filesystem::file_type::directory)
        return "the folder is a link or not a folder";
    return {};
}

std::FILE* OpenSharedFile(const std::filesystem::path& path, FileOpen how)
{
    // Text mode: every line feed is written as CR LF. "N": the tunnel core's
    // child processes must not inherit the handle.
    return _wfsopen(path.c_str(), how == FileOpen::truncate ? L"wN" : L"aN", _SH_DENYNO);
}

std::optional<std::uint64_t> OpenFileSize(std::FILE* file)
{
    // The 64-bit calls keep sizes past 2 GB correct, as long has 32 bits on Windows. The position
    // is left at the end.
    if (!file || _fseeki64(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const __int64 end = _ftelli64(file);
    if (end < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

bool IsOpenFileAt(std::FILE* file, const std::filesystem::path&)
{
    // Opened without delete sharing, the file can be neither renamed nor
    // replaced while it is open; a delete still pending is all there is to
    // look for.
    if (!file)
        return false;
    // The handle still belongs to the stream, so it is not closed here.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    FILE_STANDARD_INFO info {};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof(info)))
        return false;
    return !info.DeletePending && info.NumberOfLinks > 0;
}

std::uint16_t UserDefaultUILanguage()
{
    return GetUserDefaultUILanguage();
}

std::optional<bool> SystemUsesDarkTheme()
{
    const auto light = win::ReadDwordValue(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    if (!light)
        return std::nullopt;
    // The stored value says whether apps are light, so 0 means dark. A missing value stays
    // nullopt, which is not the same as light.
    return *light == 0;
}

bool SetDarkTitleBar(void* nativeWindow, bool dark)
{
    // The attribute is read as a four-byte BOOL, so a C++ bool cannot be passed directly.
    const BOOL value = dark ? TRUE : FALSE;
    return SUCCEEDED(
        DwmSetWindowAttribute(static_cast<HWND>(nativeWindow), DWMWA_USE_IMMERSIVE_DARK_MODE, &value, sizeof(value)));
}

std::optional<MonitorArea> MonitorNearestPoint(int x, int y)
{
    // A point outside every screen still gets the closest monitor.
    const HMONITOR monitor = MonitorFromPoint(POINT {x, y}, MONITOR_DEFAULTTONEAREST);
    if (!monitor)
        return std::nullopt;
    MONITORINFO info {};
    // Has to be set before the call, which uses it to tell which structure it was given.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    UINT dpiX = kScreenDpi;
    UINT dpiY = kScreenDpi;
    // Without a usable DPI the scale becomes 1.0 and the areas are still returned.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        dpiX = kScreenDpi;
    const auto rect = [](const RECT& r) { return ScreenRect {r.left, r.top, r.right, r.bottom}; };
    // The first area is the whole monitor, the second leaves out the taskbar. At 144 DPI the scale
    // is 144 / 96 = 1.5.
    return MonitorArea {rect(info.rcMonitor), rect(info.rcWork), static_cast<double>(dpiX) / kScreenDpi};
}

} // namespace platform
