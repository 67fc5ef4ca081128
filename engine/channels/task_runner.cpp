#include "channels/task_runner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace engine {

struct ThreadRunnerHolder {
    std::shared_ptr<TaskRunner> runner;
    ~ThreadRunnerHolder()
    {
        if (runner)
            runner->invalidate();
    }
};

namespace {
thread_local ThreadRunnerHolder tlsRunner;
}

TaskRunner::TaskRunner()
    : anchor_(new QObject)
    , thread_(QThread::currentThread())
{
}

TaskRunner::~TaskRunner()
{
    invalidate();
}

std::shared_ptr<TaskRunner> TaskRunner::current()
{
    if (!tlsRunner.runner)
        tlsRunner.runner = std::shared_ptr<TaskRunner>(new TaskRunner);
    return tlsRunner.runner;
}

void TaskRunner::invalidate()
{
    QObject* anchor = nullptr;
    {
        QMutexLocker lock(&mutex_);
        anchor = anchor_;
        anchor_ = nullptr;
    }
    // Deleting the anchor discards its queued tasks; their destructors may
    // post to other runners, so no lock is held here.
    delete anchor;
}

bool TaskRunner::postShared(std::function<void()> task)
{
    // The application's clean-up discards this thread's queued tasks while
    // it holds Qt's event-queue lock; a task that posts from its destructor
    // then would wait on that lock for ever. Nothing runs here again anyway.
    if (QCoreApplication::closingDown() && isCurrent())
        return false;
    {
        QMutexLocker lock(&mutex_);
        if (anchor_) {
            QMetaObject::invokeMethod(anchor_, std::move(task), Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

bool TaskRunner::isCurrent() const
{
    return QThread::currentThread() == thread_;
}

bool TaskRunner::isValid() const
{
    QMutexLocker lock(&mutex_);
    return anchor_ != nullptr;
}

} // namespace engine
