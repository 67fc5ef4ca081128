#pragma once

// Windows-only parts of the platform layer that its own checks reach
// directly. Nothing outside host/platform includes this.

#ifndef _WIN32
#error "platform_win.h is for Windows builds only"
#endif

#include "platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string_view>

namespace platform::win {

// A 32-bit registry number; nullopt when the key cannot be opened or the
// value is missing or is not a REG_DWORD.
std::optional<std::uint32_t> ReadDwordValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName);

// UTF-16 to UTF-8 with invalid sequences (lone surrogates) refused: nullopt.
std::optional<std::string> Utf16ToUtf8(std::wstring_view text);

// A command line split with the shell's rules, the program path dropped and
// each argument converted to UTF-8 (an empty text where that fails).
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

} // namespace platform::win
