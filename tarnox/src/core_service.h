#pragma once

// One service of the stand-in core: on start it checks the local rule-set
// files, binds the declared listeners on loopback and runs a log thread
// that writes through the host's callback; close undoes all three.

#include "service_config.h"
#include "tarnox.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarnox {

// An open socket, closed with its owner.
class SocketHandle {
public:
    explicit SocketHandle(int fd = -1)
        : fd_(fd)
    {
    }
    SocketHandle(SocketHandle&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    ~SocketHandle();

    int fd() const { return fd_; }

private:
    int fd_;
};

class CoreService {
public:
    CoreService(ServiceConfig config, TarnoxLogCallback logCallback);
    ~CoreService();
    CoreService(const CoreService&) = delete;
    CoreService& operator=(const CoreService&) = delete;

    // Empty on success, otherwise the reason; a failed start leaves
    // nothing bound or running.
    std::optional<std::string> start(const std::filesystem::path& baseFolder);
    void close();

private:
    std::optional<std::string> checkRuleSets(const std::filesystem::path& baseFolder) const;
    std::optional<std::string> bindListeners(std::vector<std::string>& started);
    void runLog(std::stop_token stop, std::vector<std::string> started);
    void emit(const std::string& text) const;

    const ServiceConfig config_;
    const TarnoxLogCallback logCallback_;

    std::mutex mutex_;
    bool started_ = false;
    std::vector<SocketHandle> listeners_;
    std::jthread logThread_;
    std::mutex waitMutex_;
    std::condition_variable_any wake_;
};

} // namespace tarnox
