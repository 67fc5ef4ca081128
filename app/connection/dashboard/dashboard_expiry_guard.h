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
    static constexpr std::chrono::milliseconds kClockHintDuration {6000};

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
    // After a refresh: the membership runs by the backend's answer and time.
    bool backendSaysRunning() const;

    bool expiryWarningShown() const { return expiryWarningShown_; }

private:
    // Asks the backend before a disconnect for an expiry only the local
    // clock may see.
    QCoro::Task<> confirmThenDisconnect();
    // Tells the user once per run that the computer's clock is wrong.
    void showClockHint();

    DashboardScope& scope_;
    // When the backend last said the membership runs (monotonic).
    std::optional<std::chrono::milliseconds> runningSaidAt_;
    std::unique_ptr<ClockTimer> expiryTimer_;
    bool expiryDisconnectRunning_ = false;
    bool expiryWarningShown_ = false;
    std::unique_ptr<AppLifecycleWatch> lifecycle_;
};

} // namespace quorval
