#pragma once

// Running probes a few at a time: requests for the same target share one
// task, priority requests go first without taking every slot from the
// others, and a caller abandons its requests as a group.

#include "connection/probes/deferred.h"
#include "core/clock.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorval {

// One task's abort switch: live, then cancelled once.
class ProbeCancelToken {
public:
    using Callback = std::function<void()>;

    bool isCancelled() const { return cancelled_; }
    // Kept until the cancel; run at once when already cancelled. Failures
    // of callbacks are ignored.
    void onCancel(Callback callback);
    void cancel();

private:
    bool cancelled_ = false;
    std::vector<Callback> callbacks_;
};

// One caller's requests, abandoned together.
class ProbeBatch {
public:
    using Callback = std::function<void()>;
    using CallbackId = std::uint64_t;

    bool isCancelled() const { return cancelled_; }
    // Runs `callback` at once (answering 0) when already cancelled.
    CallbackId onCancel(Callback callback);
    void removeOnCancel(CallbackId id);
    // Runs each callback once, in order, ignoring failures.
    void cancel();

private:
    bool cancelled_ = false;
    CallbackId nextId_ = 1;
    std::vector<std::pair<CallbackId, Callback>> callbacks_;
};

class ProbeScheduler {
public:
    static constexpr int kRunningLimit = 6;
    static constexpr std::chrono::seconds kTaskLimit {12};

    using Token = std::shared_ptr<ProbeCancelToken>;
    using Batch = std::shared_ptr<ProbeBatch>;
    // A run function whose value is kept as it is; the typed schedule checks
    // its type.
    using AnyRun = std::function<QCoro::Task<std::any>(Token)>;
    template <typename T> using Run = std::function<QCoro::Task<T>(Token)>;

    // The process's scheduler, made at first use.
    static ProbeScheduler& instance();
    static void resetInstanceForTesting();

    explicit ProbeScheduler(std::shared_ptr<Clock> clock = Clock::system());
    ~ProbeScheduler();
    ProbeScheduler(const ProbeScheduler&) = delete;
    ProbeScheduler& operator=(const ProbeScheduler&) = delete;

    // The task's value; none when it failed, timed out, was cancelled,
    // gave a value of another type, or the caller's batch was cancelled.
    // The task is queued (or joined) before this returns.
    template <typename T> QCoro::Task<std::optional<T>> schedule(Batch batch, QString key, bool priority, Run<T> run)
    {
        AnyRun boxed = [run = std::move(run)](Token token) { return boxValue<T>(run, std::move(token)); };
        return unboxed<T>(scheduleAny(std::move(batch), std::move(key), priority, std::move(boxed)));
    }

    // The same with the value kept untyped: settled with none as above.
    Deferred<std::optional<std::any>> scheduleAny(Batch batch, QString key, bool priority, AnyRun run);

    int running() const { return running_; }
    int runningPriority() const { return runningPriority_; }
    int waiting() const { return int(priorityQueue_.size() + normalQueue_.size()); }
    bool hasTask(const QString& key) const { return tasks_.contains(key); }

private:
    struct Task;
    struct Waiter;

    template <typename T> static QCoro::Task<std::any> boxValue(Run<T> run, Token token)
    {
        auto task = run(std::move(token));
        T value = co_await std::move(task);
        co_return std::any(std::move(value));
    }

    template <typename T> static QCoro::Task<std::optional<T>> unboxed(Deferred<std::optional<std::any>> wait)
    {
        const std::optional<std::optional<std::any>> settled = co_await wait;
        if (!settled || !*settled)
            co_return std::nullopt;
        if (const T* value = std::any_cast<T>(&**settled))
            co_return *value;
        co_return std::nullopt;
    }

    void pump();
    void start(const std::shared_ptr<Task>& task);
    void finish(const std::shared_ptr<Task>& task, std::optional<std::any> value);
    void leave(const std::shared_ptr<Task>& task, const std::shared_ptr<Waiter>& waiter);

    std::shared_ptr<Clock> clock_;
    std::deque<std::shared_ptr<Task>> priorityQueue_;
    std::deque<std::shared_ptr<Task>> normalQueue_;
    std::unordered_map<QString, std::shared_ptr<Task>> tasks_;
    // Running tasks, also those no key names any more.
    std::vector<std::shared_ptr<Task>> active_;
    int running_ = 0;
    int runningPriority_ = 0;
    // Tasks still running check it before they touch the scheduler.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorval
