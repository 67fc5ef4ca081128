#pragma once

// Runs the platform_child helper with raw byte arguments (they need not be
// valid text) and environment changes, and collects its standard output.

#include <optional>
#include <string>
#include <vector>

struct EnvChange {
    std::string name;
    std::optional<std::string> value; // nullopt removes it
};

struct ChildResult {
    bool exited = false; // false: killed by a signal or could not start
    int exitCode = -1;
    std::string output;
};

ChildResult runPlatformChild(const std::vector<std::string>& arguments, const std::vector<EnvChange>& environment = {});
