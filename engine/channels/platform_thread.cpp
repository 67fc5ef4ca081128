/*
 * Starts a thread with its own event loop and publishes that thread's task runner.
 */
#include "channels/platform_thread.h"

#include <QEventLoop>
#include <QSemaphore>

namespace engine {

PlatformThread::PlatformThread()
{
    QSemaphore ready;
    std::shared_ptr<TaskRunner> runner;
    thread_.reset(QThread::create([&ready, &runner] {
        runner = TaskRunner::current();
        ready.release();
        QEventLoop loop;
        loop.exec();
    }));
    thread_->setObjectName(QStringLiteral("platform"));
    thread_->start();
    // The thread fills a local captured by reference, so it must finish before the move.
    ready.acquire();
    runner_ = std::move(runner);
}

PlatformThread::~PlatformThread()
{
    thread_->quit();
    thread_->wait();
}

} // namespace engine
