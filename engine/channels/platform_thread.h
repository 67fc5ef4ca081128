#pragma once

#include "channels/task_runner.h"

#include <QThread>

#include <memory>

namespace engine {

// The host side's own event loop: channel handlers that may wait (for the
// tunnel service, for an elevation prompt) run here, so the window never
// freezes.
class PlatformThread {
public:
    PlatformThread();
    // Ends the loop and waits for it; a handler that hangs keeps this
    // waiting, which is why the host arms its exit watchdog first.
    ~PlatformThread();
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    const std::shared_ptr<TaskRunner>& runner() const { return runner_; }
    QThread* thread() const { return thread_.get(); }

private:
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<TaskRunner> runner_;
};

} // namespace engine
