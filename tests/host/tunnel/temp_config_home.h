#pragma once

// The tunnel tests' roaming folder: a temp folder that XDG_CONFIG_HOME
// points at before main runs, so the log file, the rule-set folder and the
// core's base folder never touch the user's own.

#include <filesystem>
#include <string>

namespace tunnel_test {

const std::filesystem::path& configHome();
// configHome() / "com.brenmoor.quorval"
std::filesystem::path baseFolder();
std::string readFile(const std::filesystem::path& path);
// The log file's text with Windows line ends read as plain ones.
std::string readLogFile();

} // namespace tunnel_test
