/*
 * Runs keyed probe tasks in a limited number of slots. A request enters through scheduleAny, which
 * joins or queues a task and adds a waiter; pump hands queued tasks to start, drive awaits the
 * run, and finish settles the waiters and pumps again. Cancelling a batch goes through leave
 * instead, and the last waiter to leave a started task cancels its token. The queues, tasks_,
 * active_ and the running counters have to change together and nothing here locks, so all calls
 * belong on one thread.
 */
#include "connection/probes/probe_scheduler.h"

#include <algorithm>

namespace quorval {

namespace {

std::unique_ptr<ProbeScheduler>& instanceSlot()
{
    static std::unique_ptr<ProbeScheduler> slot;
    return slot;
}

void runIgnoringFailure(const std::function<void()>& callback)
{
    try {
        if (callback)
            callback();
    } catch (...) {
        // A listener's failure is its own; the others still run.
    }
}

} // namespace

void ProbeCancelToken::onCancel(Callback callback)
{
    if (cancelled_) {
        runIgnoringFailure(callback);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void ProbeCancelToken::cancel()
{
    if (cancelled_)
        return;
    // Set before the callbacks run, so that a callback registered by one of them runs at once
    // instead of landing in a list that is not walked again.
    cancelled_ = true;
    const std::vector<Callback> callbacks = std::exchange(callbacks_, {});
    for (const Callback& callback : callbacks)
        runIgnoringFailure(callback);
}

ProbeBatch::CallbackId ProbeBatch::onCancel(Callback callback)
{
    if (cancelled_) {
        runIgnoringFailure(callback);
        return 0;
    }
    // Ids start at 1, so the 0 answered for an already cancelled batch matches no entry in
    // removeOnCancel.
    const CallbackId id = nextId_++;
    callbacks_.emplace_back(id, std::move(callback));
    return id;
}

void ProbeBatch::removeOnCancel(CallbackId id)
{
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

void ProbeBatch::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    // Once the list is taken out, removeOnCancel cannot stop a callback that still awaits its
    // turn; leave copes by ignoring a waiter that is already gone.
    const auto callbacks = std::exchange(callbacks_, {});
    for (const auto& entry : callbacks)
        runIgnoringFailure(entry.second);
}

struct ProbeScheduler::Waiter {
    Deferred<std::optional<std::any>> completion;
    Batch batch;
    ProbeBatch::CallbackId leaveId = 0;
};

struct ProbeScheduler::Task {
    QString key;
    AnyRun run;
    bool priority = false;
    bool started = false;
    bool done = false;
    bool priorityAtStart = false;
    std::vector<std::shared_ptr<Waiter>> waiters;
    Token token = std::make_shared<ProbeCancelToken>();
    std::unique_ptr<ClockTimer> limit;
};

ProbeScheduler& ProbeScheduler::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ProbeScheduler>();
    return *slot;
}

void ProbeScheduler::resetInstanceForTesting()
{
    instanceSlot().reset();
}

ProbeScheduler::ProbeScheduler(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::system())
{
}

ProbeScheduler::~ProbeScheduler()
{
    *alive_ = false;
    // Whoever still waits hears none; running probes are aborted.
    std::vector<std::shared_ptr<Task>> all = active_;
    // Started tasks are already in the copy of active_, so only the queued ones are added and no
    // task is handled twice.
    for (auto& [key, task] : tasks_) {
        if (!task->started)
            all.push_back(task);
    }
    for (const auto& task : all) {
        task->limit.reset();
        for (const auto& waiter : task->waiters) {
            waiter->batch->removeOnCancel(waiter->leaveId);
            waiter->completion.resolve(std::nullopt);
        }
        task->waiters.clear();
        task->token->cancel();
    }
}

Deferred<std::optional<std::any>> ProbeScheduler::scheduleAny(Batch batch, QString key, bool priority, AnyRun run)
{
    Deferred<std::optional<std::any>> none;
    if (!batch || batch->isCancelled()) {
        none.resolve(std::nullopt);
        return none;
    }

    std::shared_ptr<Task> task;
    if (const auto found = tasks_.find(key); found != tasks_.end()) {
        task = found->second;
        // A priority request moves a task that still waits to the back of the priority queue; a
        // normal request does not lower it again. The joining caller's run function goes unused,
        // as the first caller's serves them all.
        if (priority && !task->priority && !task->started) {
            task->priority = true;
            const auto waiting = std::find(normalQueue_.begin(), normalQueue_.end(), task);
            if (waiting != normalQueue_.end()) {
                normalQueue_.erase(waiting);
                priorityQueue_.push_back(task);
            }
        }
    } else {
        task = std::make_shared<Task>();
        task->key = key;
        task->run = std::move(run);
        task->priority = priority;
        tasks_.emplace(key, task);
        (priority ? priorityQueue_ : normalQueue_).push_back(task);
    }

    auto waiter = std::make_shared<Waiter>();
    waiter->batch = batch;
    task->waiters.push_back(waiter);
    // Weak because the waiter holds its batch: a strong reference inside the batch's callback
    // would close a cycle.
    const std::weak_ptr<Task> weakTask = task;
    const std::weak_ptr<Waiter> weakWaiter = waiter;
    const std::weak_ptr<bool> alive = alive_;
    waiter->leaveId = batch->onCancel([this, alive, weakTask, weakWaiter] {
        const auto task = weakTask.lock();
        const auto waiter = weakWaiter.lock();
        if (alive.lock() && task && waiter)
            leave(task, waiter);
    });

    Deferred<std::optional<std::any>> completion = waiter->completion;
    // The task may start here and even end before this returns, in which case the caller gets a
    // completion that is already settled.
    pump();
    return completion;
}

void ProbeScheduler::pump()
{
    // With a limit of 6 the share is 4: once 4 priority tasks run, waiting normal tasks get the
    // next slots. When no normal task waits, priority tasks may fill all 6.
    const int priorityShare = std::max(1, kRunningLimit - 2);
    while (running_ < kRunningLimit) {
        std::shared_ptr<Task> next;
        if (!priorityQueue_.empty() && (normalQueue_.empty() || runningPriority_ < priorityShare)) {
            next = priorityQueue_.front();
            priorityQueue_.pop_front();
        } else if (!normalQueue_.empty()) {
            next = normalQueue_.front();
            normalQueue_.pop_front();
        } else {
            return;
        }
        start(next);
    }
}

namespace {

// Runs the run function and awaits its task; hands the value (none for a
// failure) on. The scheduler may be gone by then.
QCoro::Task<> drive(
    ProbeScheduler::AnyRun run, ProbeScheduler::Token token, std::function<void(std::optional<std::any>)> done)
{
    std::optional<std::any> value;
    try {
        auto task = run(std::move(token));
        value = co_await std::move(task);
    } catch (...) {
        value.reset();
    }
    done(std::move(value));
}

} // namespace

void ProbeScheduler::start(const std::shared_ptr<Task>& task)
{
    task->started = true;
    task->priorityAtStart = task->priority;
    if (task->priority)
        ++runningPriority_;
    ++running_;
    active_.push_back(task);

    const std::weak_ptr<Task> weakTask = task;
    const std::weak_ptr<bool> alive = alive_;
    // Both the run's end and the time limit call this; the done flag lets only the first one
    // finish the task.
    auto finishOnce = [this, alive, weakTask](std::optional<std::any> value) {
        const auto task = weakTask.lock();
        if (alive.lock() && task && !task->done)
            finish(task, std::move(value));
    };
    // Set before the run starts, so that a run which ends at once has its limit cleared by finish.
    // At the limit the slot is freed even if the run ignores its token and goes on.
    task->limit = clock_->callAfter(kTaskLimit, [token = task->token, finishOnce] {
        token->cancel();
        finishOnce(std::nullopt);
    });

    // Keeps itself alive until the run function's task ends.
    [[maybe_unused]] auto driving = drive(task->run, task->token, finishOnce);
}

void ProbeScheduler::finish(const std::shared_ptr<Task>& task, std::optional<std::any> value)
{
    task->limit.reset();
    std::erase(active_, task);
    --running_;
    if (task->priorityAtStart)
        --runningPriority_;
    task->done = true;
    // After leave has dropped this task's key, a newer task may hold it; erasing by key alone
    // would remove that one and let a third request start a duplicate.
    if (const auto found = tasks_.find(task->key); found != tasks_.end() && found->second == task)
        tasks_.erase(found);

    // A run may still deliver a value after its token was cancelled; the waiters then get none.
    const std::optional<std::any> handed = task->token->isCancelled() ? std::nullopt : std::move(value);
    const auto waiters = std::exchange(task->waiters, {});
    for (const auto& waiter : waiters) {
        waiter->batch->removeOnCancel(waiter->leaveId);
        waiter->completion.resolve(handed);
    }
    pump();
}

void ProbeScheduler::leave(const std::shared_ptr<Task>& task, const std::shared_ptr<Waiter>& waiter)
{
    const auto found = std::find(task->waiters.begin(), task->waiters.end(), waiter);
    if (found == task->waiters.end())
        return;
    task->waiters.erase(found);
    waiter->completion.resolve(std::nullopt);
    if (!task->waiters.empty() || task->done)
        return;

    const auto sameKey = tasks_.find(task->key);
    const bool named = sameKey != tasks_.end() && sameKey->second == task;
    if (!task->started) {
        std::erase(priorityQueue_, task);
        std::erase(normalQueue_, task);
        if (named)
            tasks_.erase(sameKey);
        task->done = true;
        return;
    }
    // A new request for the key starts afresh; this one is aborted and its
    // value, when it comes, reaches nobody.
    if (named)
        tasks_.erase(sameKey);
    // The slot stays taken until the run ends or the limit fires, since running_ is lowered only
    // in finish. The key is dropped before the cancel, so a request made from a cancel callback
    // gets a new task.
    task->token->cancel();
}

} // namespace quorval
