#pragma once

#include "core/clock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorval {

class ApiProvider;

// What every notice bell of the process shares: one throttle for the unread
// count, one new-notice check at a time, and the unread count for which a
// check last reloaded the list. Lives until the process ends.
struct NoticeBellShared {
    static constexpr std::chrono::milliseconds throttle {60'000};
    static constexpr std::chrono::milliseconds refreshInterval {300'000};

    // Monotonic: a wall clock set back would hold refreshes until it
    // caught up again.
    std::shared_ptr<Clock> clock = Clock::system();
    std::optional<std::chrono::milliseconds> lastUnreadRefresh;
    bool popupInProgress = false;
    std::optional<std::int64_t> reloadedForUnreadCount;

    static NoticeBellShared& instance();
    // Fresh values on `clock` (the system clock when none), for tests.
    static void resetForTesting(std::shared_ptr<Clock> clock = nullptr);
};

// Starts the unread-count request without waiting for it and notes the
// time; the bell's first refresh, which no throttle holds.
void startUnreadNoticeRefresh(ApiProvider* api);

// True when it started the request: signed in and at least a minute since
// the last one any bell started. Never throws.
bool throttledUnreadNoticeRefresh(ApiProvider* api);

} // namespace quorval
