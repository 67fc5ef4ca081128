/*
 * Starts the unread-count request for the notice bells and holds repeats back by a time kept in
 * one process-wide object, which both functions share.
 */
#include "support/notices/notice_refresh.h"

#include "api/api_provider.h"

namespace quorval {

NoticeBellShared& NoticeBellShared::instance()
{
    static NoticeBellShared shared;
    return shared;
}

void NoticeBellShared::resetForTesting(std::shared_ptr<Clock> clock)
{
    NoticeBellShared& shared = instance();
    shared = NoticeBellShared {};
    if (clock)
        shared.clock = std::move(clock);
}

void startUnreadNoticeRefresh(ApiProvider* api)
{
    if (!api)
        return;
    NoticeBellShared& shared = NoticeBellShared::instance();
    // The time is noted before the request goes out, so one that fails holds back the next just
    // the same.
    shared.lastUnreadRefresh = shared.clock->now();
    auto request = api->loadUnreadNoticeCount();
    Q_UNUSED(request);
}

bool throttledUnreadNoticeRefresh(ApiProvider* api)
{
    try {
        if (!api || !api->isLoggedIn())
            return false;
        NoticeBellShared& shared = NoticeBellShared::instance();
        const std::chrono::milliseconds now = shared.clock->now();
        // With no earlier time nothing is held. After one, 59,999 ms is too soon and 60,000 ms
        // passes.
        if (shared.lastUnreadRefresh && now - *shared.lastUnreadRefresh < NoticeBellShared::throttle)
            return false;
        startUnreadNoticeRefresh(api);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quorval
