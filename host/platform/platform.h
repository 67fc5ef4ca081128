#pragma once

// The host's operating-system layer: small free functions over what the
// host needs from the system. Standard library only, so the Windows side
// builds with the MinGW cross compiler as well as with MSVC.
// platform_win.cpp implements them with the Win32 API; platform_posix.cpp
// gives the answers this host has on Linux.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- console and COM -------------------------------------------------------

// Attaches to the console of the process that started us; false when there
// is none. POSIX processes inherit their terminal: always true.
bool AttachParentConsole();

// Whether a debugger is attached to this process.
bool IsDebuggerAttached();

// A console of our own for a debugger session: standard output and error
// reopened on it. Nothing to do on POSIX.
void OpenDebugConsole();

// Single-threaded COM apartment for the calling thread; false when it could
// not be entered. POSIX has no COM: true.
bool InitializeComApartment();
void UninitializeComApartment();

// --- process ---------------------------------------------------------------

// The process's arguments after the program path, as UTF-8. An argument that
// cannot be converted (not valid UTF-16 on Windows, not valid UTF-8 here) is
// an empty text; a command line that cannot be read or split gives none.
std::vector<std::string> AppArgumentsFromCommandLine();

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Full path of the running executable; nullopt when it cannot be read (or,
// on Windows, would not fit the 260 characters the shell is given).
std::optional<std::filesystem::path> ExecutablePath();

// Ends the process at once with `exitCode`: no destructors, no atexit
// handlers, no library unloading.
[[noreturn]] void TerminateCurrentProcess(std::uint32_t exitCode);

// --- rights and elevation --------------------------------------------------

// System error codes the elevation path tells apart.
inline constexpr std::uint32_t kErrorCancelled = 1223; // the user declined the prompt
inline constexpr std::uint32_t kErrorNotSupported = 50; // no elevated relaunch on this system

// Whether the process token is a member of the built-in Administrators group
// (POSIX: effective uid 0 or CAP_NET_ADMIN in the effective set). Uncached.
bool IsAdministrator();

// The raw "EnableLUA" policy value under HKLM
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System"; nullopt when
// the key cannot be opened or the value is missing or not a 32-bit number.
// POSIX has no such policy: nullopt.
std::optional<std::uint32_t> ReadEnableLuaPolicy();

// What a policy value means: UAC is on unless the value reads 0, so a
// missing or unreadable policy counts as on.
constexpr bool UacEnabledFromPolicy(std::optional<std::uint32_t> enableLua)
{
    return !enableLua || *enableLua != 0;
}

// Whether User Account Control is on. POSIX has no elevation prompt to run
// a GUI through: false, so requests answer as Windows does with UAC off.
bool IsUacEnabledByPolicy();

// Starts `executable` elevated through the shell's "runas" verb, without
// arguments. 0 when it started, otherwise the system error code
// (kErrorCancelled when the user declined; kErrorNotSupported on POSIX).
std::uint32_t LaunchElevated(const std::filesystem::path& executable);

// --- folders and files -----------------------------------------------------

// The current user's roaming application-data folder (POSIX:
// $XDG_CONFIG_HOME or $HOME/.config, absolute paths only); nullopt when it
// cannot be determined.
std::optional<std::filesystem::path> RoamingAppDataFolder();

// The temporary folder (POSIX: $TMPDIR when absolute, else /tmp).
std::optional<std::filesystem::path> TempFolder();

// A path as UTF-8 text; empty when it cannot be converted.
std::string PathToUtf8(const std::filesystem::path& path);

enum class PrivateFolderUse { check, prepare };

// Why `folder` cannot hold the profile (the log, the rule sets, the tunnel
// core's files), or empty when it can. POSIX: an existing folder must be a
// real folder, not a link, owned by this user and writable by no one else;
// `prepare` creates a missing one 0700 (its parents as usual) and narrows
// an existing one to 0700, a failed change being a refusal, while `check`
// changes nothing and lets a missing folder pass. Windows: the folder must
// not be a link.
std::string PrivateFolderProblem(const std::filesystem::path& folder, PrivateFolderUse use);

enum class FileOpen { truncate, append };

// Opens a file for writing in text mode, shared with other readers and
// writers, by its full path; POSIX: created 0600, and never through a link
// at that path. Null when it cannot be opened.
std::FILE* OpenSharedFile(const std::filesystem::path& path, FileOpen how);

// The size of an open file, read from its end position.
std::optional<std::uint64_t> OpenFileSize(std::FILE* file);

// Whether an open file is still the one at `path`: false once it was
// removed, or renamed and another file took its name.
bool IsOpenFileAt(std::FILE* file, const std::filesystem::path& path);

// --- language --------------------------------------------------------------

// The user's default UI language as a Windows language id (POSIX: from
// LC_ALL, LC_MESSAGES or LANG; English 0x0409 when unknown).
std::uint16_t UserDefaultUILanguage();

// The primary language of a language id: its low 10 bits (4 is Chinese).
constexpr std::uint16_t PrimaryLanguage(std::uint16_t languageId)
{
    return languageId & 0x3FF;
}
inline constexpr std::uint16_t kPrimaryLanguageChinese = 0x04;

// --- window system ---------------------------------------------------------

// Whether apps should use the dark theme ("AppsUseLightTheme" reads 0);
// nullopt when the setting cannot be read (always on POSIX).
std::optional<bool> SystemUsesDarkTheme();

// Turns the immersive dark title bar of a native window on or off; false
// when the window manager refused (always on POSIX).
bool SetDarkTitleBar(void* nativeWindow, bool dark);

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct MonitorArea {
    ScreenRect monitor; // physical pixels
    ScreenRect work; // physical pixels, without task bars
    double scale = 1.0; // the monitor's dots per inch / 96
};

// The monitor nearest to a point (physical pixels). nullopt when it cannot be
// read; on POSIX always, and the window class asks Qt's screens instead.
std::optional<MonitorArea> MonitorNearestPoint(int x, int y);

} // namespace platform
