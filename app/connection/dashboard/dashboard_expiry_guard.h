#pragma once

#include "connection/dashboard/dashboard_scope.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

class AppLifecycleWatch;

// The guard that closes the tunnel when the membership runs out while
// connected: it checks after the first frame, every minute, on the account
// provider's changes and on the app's return to the foreground, and warns
// once per expired period.
class DashboardExpiryGuard {
public:
    static constexpr std::chrono::milliseconds kExpiryInterval {60'000};
    static constexpr std::chrono::milliseconds kExpiryPoll {100};
    static constexpr int kExpiryPolls = 20;
    static constexpr std::chrono::milliseconds kExpiryWarningDuration {3000};

    // `followLifecycle`: checks on the app's return to the foreground.
    DashboardExpiryGuard(DashboardScope& scope, bool followLifecycle);
    ~DashboardExpiryGuard();
    DashboardExpiryGuard(const DashboardExpiryGuard&) = delete;
    DashboardExpiryGuard& operator=(const DashboardExpiryGuard&) = delete;

    // The first frame: the periodic check, and one check at once.
    void start();
    // The page is gone: no check runs any more.
    void stop();

    // The first non-blank of the provider's and the stored text.
    std::optional<QString> membershipExpiry() const;
    static std::optional<std::chrono::system_clock::time_point> parseExpiryUtc(const std::optional<QString>& text);
    bool expiryHasPassed(const std::optional<QString>& text) const;
    void checkMembershipExpiry();
    QCoro::Task<> disconnectOnExpiry();

    bool expiryWarningShown() const { return expiryWarningShown_; }

private:
    DashboardScope& scope_;
    std::unique_ptr<ClockTimer> expiryTimer_;
    bool expiryDisconnectRunning_ = false;
    bool expiryWarningShown_ = false;
    std::unique_ptr<AppLifecycleWatch> lifecycle_;
};

} // namespace quorval
