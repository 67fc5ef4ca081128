/*
 * Times the payment's status checks with a one-second ticker measured against a stored deadline,
 * not by counting ticks. start() sets both, pollTick() announces a new countdown value or a due
 * check, and stop() drops both.
 */
#include "shop/payment/payment_polling.h"

namespace quorval {

PaymentPolling::PaymentPolling(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , clock_(std::move(clock))
{
}

void PaymentPolling::start()
{
    pollCount_ = 0;
    pollTimer_.reset();
    nextCheckAt_ = clock_->now() + pollInterval;
    secondsToNextCheck_ = int(pollInterval.count() / 1000);
    pollTimer_ = clock_->callEvery(tickInterval, [this] { pollTick(); });
}

void PaymentPolling::stop()
{
    pollTimer_.reset();
    nextCheckAt_.reset();
}

void PaymentPolling::reset()
{
    nextCheckAt_.reset();
    pollCount_ = 0;
    secondsToNextCheck_ = 0;
}

void PaymentPolling::pollTick()
{
    if (!nextCheckAt_)
        return;
    // The cast drops the fraction: 14.2 s left shows 14, and 0.9 s left becomes 0, so the check is
    // already due.
    const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(*nextCheckAt_ - clock_->now());
    if (remaining.count() > 0) {
        if (remaining.count() != secondsToNextCheck_) {
            secondsToNextCheck_ = int(remaining.count());
            Q_EMIT changed();
        }
        return;
    }
    nextCheckAt_ = clock_->now() + pollInterval;
    secondsToNextCheck_ = int(pollInterval.count() / 1000);
    Q_EMIT changed();
    Q_EMIT checkDue();
}

} // namespace quorval
