#pragma once

#include "connection/dashboard/dashboard_scope.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace quorval {

// The status watch: while the tunnel is on its way up (or the connect
// button's work runs) for 5 s, the connecting notice opens over the root
// navigator, once per such period and only with the app in the
// foreground; it closes when the period ends.
class DashboardStatusWatch {
public:
    static constexpr std::chrono::milliseconds kWatchDelay {5000};
    static constexpr std::chrono::milliseconds kWatchRetry {1000};

    // `connectBusy`: whether the connect button's work runs.
    DashboardStatusWatch(DashboardScope& scope, std::function<bool()> connectBusy);
    DashboardStatusWatch(const DashboardStatusWatch&) = delete;
    DashboardStatusWatch& operator=(const DashboardStatusWatch&) = delete;

    bool needsStatusWatch() const;
    // Follows a change of the tunnel or of the connect button's work.
    void updateStatusWatch();
    void onStatusWatchTimer();
    QCoro::Task<> showStatusNotice();
    void closeStatusNotice();
    // The page is gone: the watch's timer stops.
    void stop();

    // One notice on screen in the whole process, so a second dashboard's
    // watch never stacks another.
    static bool isNoticeOpen();
    static void resetNoticeForTesting();

    bool watchActive() const { return watchActive_; }
    bool noticeShown() const { return noticeShown_; }
    bool isStatusWatchPending() const { return bool(statusWatchTimer_); }

private:
    DashboardScope& scope_;
    std::function<bool()> connectBusy_;
    std::unique_ptr<ClockTimer> statusWatchTimer_;
    bool noticeShown_ = false;
    bool watchActive_ = false;
};

} // namespace quorval
