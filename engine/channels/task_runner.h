#pragma once

// Delivers work to one thread's event loop. Messages go to a handler on the
// thread it was registered from and replies to the caller's thread; a
// runner whose thread has ended refuses work instead of touching freed
// objects.

#include <QMutex>

#include <functional>
#include <memory>

class QObject;
class QThread;

namespace engine {

class TaskRunner {
public:
    // The calling thread's runner, created at first use, valid until the
    // thread ends. A thread without an event loop takes tasks but never
    // runs them.
    static std::shared_ptr<TaskRunner> current();

    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Queues the task; false (and the task dropped on the calling thread)
    // when the runner's thread has ended, or when the application is
    // closing down on the runner's own thread.
    template <typename Task> bool post(Task&& task)
    {
        // Tasks may own move-only values (a pending reply); the event queue
        // wants a copyable callable, so the task is shared, not copied.
        auto shared = std::make_shared<std::decay_t<Task>>(std::forward<Task>(task));
        return postShared([shared] { (*shared)(); });
    }
    bool isCurrent() const;
    bool isValid() const;

private:
    TaskRunner();
    bool postShared(std::function<void()> task);
    void invalidate();

    mutable QMutex mutex_;
    QObject* anchor_ = nullptr;
    QThread* thread_ = nullptr;

    friend struct ThreadRunnerHolder;
};

} // namespace engine
