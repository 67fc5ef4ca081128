#pragma once

// The bridge to the tunnel core library: one core service at a time, the
// tunnel status and its reports, and the core's one-time set-up.

#include "plugins/tunnel_channels.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Hands status reports to one callback on a thread of its own, one at a
// time and in the order they were made, so the receiver never sees
// "STARTING" after "STARTED" and never runs under the reporter's lock.
class StatusReporter {
public:
    using Callback = std::function<void(const std::string& status)>;

    StatusReporter();
    // Delivers what was reported before, then ends its thread.
    ~StatusReporter();
    StatusReporter(const StatusReporter&) = delete;
    StatusReporter& operator=(const StatusReporter&) = delete;

    void setCallback(Callback callback);
    // Never waits for the receiver. Dropped while no callback is set.
    void report(std::string status);
    // Waits until everything reported so far has been handed over.
    void flush();

private:
    struct State;
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

class VPNService {
public:
    using StatusCallback = std::function<void(const std::string& status)>;

    VPNService();
    // Stops a service that is still open.
    ~VPNService();
    VPNService(const VPNService&) = delete;
    VPNService& operator=(const VPNService&) = delete;

    // Opens and starts a core service from the tunnel configuration (JSON
    // text); true when the tunnel runs. Holds the service mutex throughout.
    bool Start(const std::string& configuration);
    // Closes the open service; true when there was none or it closed
    // without error.
    bool Stop();
    // Waits for a start or stop in progress.
    std::string GetStatus();
    void SetStatusCallback(StatusCallback callback);
    // Returns once every status change made so far has reached the callback.
    void WaitForStatusReports();

private:
    void SetStatus(engine::tunnel::TunnelStatus status);
    void Log(const std::string& message);

    std::int64_t handle_ = 0;
    std::mutex mutex_;
    std::string status_ {engine::tunnel::statusText(engine::tunnel::TunnelStatus::Stopped)};
    // Last, so it is gone before the fields its reports describe.
    StatusReporter reporter_;
};

// The core's one-time set-up for the whole process; a failure is logged
// and never retried.
void SetupCoreOnce();

// Receives the core's log lines on any of its threads.
void CoreLogCallback(const char* line);
