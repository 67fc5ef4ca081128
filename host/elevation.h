#pragma once

// Administrator rights: the two cached tests and the request that starts an
// elevated copy of the program.

#include "channels/method_channel.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

bool IsRunningAsAdmin();
bool IsUACEnabled();
bool RelaunchElevated();

// Answers "requestVmxPermission" through `reply`; runs on a worker thread.
void RequestElevation(engine::MethodResult reply);

// The system calls and console streams elevation uses; the defaults are the
// platform layer's, std::cout and std::cerr. Tests put fakes in their place.
struct ElevationPlatform {
    std::function<bool()> isAdministrator;
    std::function<bool()> isUacEnabled;
    std::function<std::optional<std::filesystem::path>()> executablePath;
    // 0 when the elevated copy started, else the system error code.
    std::function<std::uint32_t(const std::filesystem::path&)> launchElevated;
    std::function<void(std::uint32_t exitCode)> terminateProcess;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // How long this copy lives on after the elevated one was started.
    std::chrono::milliseconds exitDelay {500};
};

ElevationPlatform DefaultElevationPlatform();

// Replaces the platform calls for the rest of the process (tests only).
void SetElevationPlatformForTesting(ElevationPlatform platform);
// Forgets both cached answers, so the next query tests again (tests only).
void ResetElevationCachesForTesting();
