#pragma once

#include "core/clock.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorval {

enum class WaitOutcome { completed, failed, timedOut };

template <typename T> struct WaitResult {
    WaitOutcome outcome = WaitOutcome::failed;
    std::optional<T> value;
};

template <> struct WaitResult<void> {
    WaitOutcome outcome = WaitOutcome::failed;
};

namespace detail {

// Settled by whichever comes first, the work or the clock; the other is
// ignored. Holds the watcher and the timer for as long as either can fire.
template <typename T> struct BoundedWaitState {
    QPromise<WaitResult<T>> promise;
    QFutureWatcher<T> watcher;
    std::unique_ptr<ClockTimer> timer;
    bool settled = false;

    void settle(WaitResult<T> result)
    {
        if (settled)
            return;
        settled = true;
        promise.addResult(std::move(result));
        promise.finish();
        timer.reset();
        watcher.disconnect();
    }
};

template <typename T> WaitResult<T> readFinished(QFuture<T> work)
{
    WaitResult<T> result;
    try {
        // A failure is a stored exception or a cancellation; both count as
        // failed, neither escapes.
        if (work.isCanceled()) {
            work.waitForFinished();
            return result;
        }
        if constexpr (std::is_void_v<T>) {
            work.waitForFinished();
        } else {
            if (work.resultCount() == 0)
                return result;
            result.value = work.result();
        }
        result.outcome = WaitOutcome::completed;
    } catch (...) {
        result.outcome = WaitOutcome::failed;
    }
    return result;
}

} // namespace detail

namespace detail {

template <typename T>
QCoro::Task<WaitResult<T>> waitFor(
    QFuture<T> work, std::optional<std::chrono::milliseconds> limit, std::shared_ptr<Clock> clock)
{
    auto state = std::make_shared<BoundedWaitState<T>>();
    state->promise.start();
    QFuture<WaitResult<T>> settled = state->promise.future();

    if (work.isFinished()) {
        state->settle(readFinished(work));
    } else {
        std::weak_ptr<BoundedWaitState<T>> weak = state;
        QObject::connect(&state->watcher, &QFutureWatcherBase::finished, [weak, work] {
            if (auto alive = weak.lock())
                alive->settle(readFinished(work));
        });
        state->watcher.setFuture(work);
        if (limit && clock) {
            state->timer = clock->callAfter(*limit, [weak] {
                if (auto alive = weak.lock()) {
                    WaitResult<T> timedOut;
                    timedOut.outcome = WaitOutcome::timedOut;
                    alive->settle(std::move(timedOut));
                }
            });
        }
    }
    WaitResult<T> result = co_await settled;
    co_return result;
}

} // namespace detail

// Waits for `work` at most `limit`. Only the wait ends at the limit: the
// work is never cancelled, since others may wait for it too, and it goes on
// to complete by itself.
template <typename T>
QCoro::Task<WaitResult<T>> waitAtMost(QFuture<T> work, std::chrono::milliseconds limit, std::shared_ptr<Clock> clock)
{
    return detail::waitFor(std::move(work), limit, std::move(clock));
}

// Waits for `work` to end, however long it takes; its failure is an
// outcome, not an exception.
template <typename T> QCoro::Task<WaitResult<T>> waitUntilSettled(QFuture<T> work)
{
    return detail::waitFor(std::move(work), std::nullopt, nullptr);
}

namespace detail {

template <typename T> QCoro::Task<> fulfil(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T value = co_await std::move(task);
            promise->addResult(std::move(value));
        }
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

} // namespace detail

// A running task as a future that any number of callers can wait for.
template <typename T> QFuture<T> futureOf(QCoro::Task<T> task)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    // The coroutine keeps running after its handle is dropped here.
    auto running = detail::fulfil<T>(std::move(task), promise);
    Q_UNUSED(running);
    return future;
}

} // namespace quorval
