#pragma once

#include "core/clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The payment's status polling: a check every 15 s, at most 60 in all,
// and the seconds to the next check that the waiting panels count down.
class PaymentPolling : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval {15'000};
    static constexpr std::chrono::milliseconds tickInterval {1'000};
    static constexpr int maxStatusChecks = 60;

    explicit PaymentPolling(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    // From the first check's countdown on; the count starts again.
    void start();
    // No check is due any more; the count stays.
    void stop();
    // The ticker's second: a new countdown value, or the check that is due.
    void pollTick();
    // The check that is due counts; true when it is one too many.
    bool countCheck() { return ++pollCount_ >= maxStatusChecks; }
    // A new order: nothing counted, nothing shown.
    void reset();

    bool isPolling() const { return bool(pollTimer_); }
    int pollCount() const { return pollCount_; }
    int secondsToNextCheck() const { return secondsToNextCheck_; }

Q_SIGNALS:
    void changed();
    // A status check is due.
    void checkDue();

private:
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<ClockTimer> pollTimer_;
    int pollCount_ = 0;
    int secondsToNextCheck_ = 0;
    std::optional<std::chrono::milliseconds> nextCheckAt_;
};

} // namespace quorval
