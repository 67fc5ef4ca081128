#include "connection/dashboard/dashboard_status_watch.h"

namespace quorval {

namespace {

struct NoticeSlot {
    bool open = false;
    std::shared_ptr<DashboardNotice> notice;
};

NoticeSlot& statusNoticeSlot()
{
    static NoticeSlot slot;
    return slot;
}

} // namespace

DashboardStatusWatch::DashboardStatusWatch(DashboardScope& scope, std::function<bool()> connectBusy)
    : scope_(scope)
    , connectBusy_(std::move(connectBusy))
{
}

bool DashboardStatusWatch::needsStatusWatch() const
{
    const auto& tunnel = scope_.services.tunnel;
    if (!tunnel)
        return false;
    const QString status = tunnel->status();
    if (status == dashboard_status::started || status == dashboard_status::stopping)
        return false;
    if (connectBusy_ && connectBusy_())
        return true;
    if (status == dashboard_status::starting)
        return true;
    if (!tunnel->isLoading())
        return false;
    return status == dashboard_status::stopped || status == dashboard_status::invalid;
}

void DashboardStatusWatch::updateStatusWatch()
{
    if (!scope_.mounted() || !scope_.services.tunnel)
        return;
    const bool needed = needsStatusWatch();
    if (needed == watchActive_)
        return;
    watchActive_ = needed;
    if (!needed) {
        statusWatchTimer_.reset();
        noticeShown_ = false;
        closeStatusNotice();
        return;
    }
    if (!noticeShown_) {
        statusWatchTimer_.reset();
        statusWatchTimer_ = scope_.clock->callAfter(kWatchDelay, [this] { onStatusWatchTimer(); });
    }
}

void DashboardStatusWatch::onStatusWatchTimer()
{
    // Dropped after the call: this may run inside the timer's own callback.
    auto finished = std::move(statusWatchTimer_);
    Q_UNUSED(finished);
    if (!scope_.mounted() || !scope_.services.tunnel || !needsStatusWatch() || statusNoticeSlot().open)
        return;
    if (scope_.services.environment && scope_.services.environment->isAppResumed()) {
        auto showing = showStatusNotice();
        Q_UNUSED(showing);
        return;
    }
    statusWatchTimer_ = scope_.clock->callAfter(kWatchRetry, [this] { onStatusWatchTimer(); });
}

QCoro::Task<> DashboardStatusWatch::showStatusNotice()
{
    const auto environment = scope_.services.environment;
    std::shared_ptr<DashboardNotice> notice;
    if (environment)
        notice = environment->showStatusNotice(scope_.view);
    if (!notice) {
        if (scope_.mounted())
            statusWatchTimer_ = scope_.clock->callAfter(kWatchRetry, [this] { onStatusWatchTimer(); });
        co_return;
    }
    noticeShown_ = true;
    statusNoticeSlot().open = true;
    statusNoticeSlot().notice = notice;
    // The slot is the process's: it is cleared whether or not the watch
    // is still there when the notice closes.
    auto closing = notice->closed();
    co_await std::move(closing);
    if (statusNoticeSlot().notice == notice) {
        statusNoticeSlot().open = false;
        statusNoticeSlot().notice.reset();
    }
}

void DashboardStatusWatch::closeStatusNotice()
{
    if (const auto notice = statusNoticeSlot().notice)
        notice->close();
}

void DashboardStatusWatch::stop()
{
    statusWatchTimer_.reset();
}

bool DashboardStatusWatch::isNoticeOpen()
{
    return statusNoticeSlot().open;
}

void DashboardStatusWatch::resetNoticeForTesting()
{
    statusNoticeSlot() = {};
}

} // namespace quorval
