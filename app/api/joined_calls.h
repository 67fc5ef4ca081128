#pragma once

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quorval {

// An operation that must not run twice at once for one subject (the claim
// of one bonus, the cancellation of one order, a sign-in): a call while
// one is on its way joins it and gets its outcome instead of sending
// again. The run ends when its own work does, not when a caller's guard
// gives up, so a press after a time-out still joins a request that may
// yet land.
template <typename T> class JoinedCalls {
public:
    using Body = std::function<QCoro::Task<T>()>;

    QCoro::Task<T> run(std::string subject, Body body)
    {
        const std::shared_ptr<Runs> runs = runs_;
        QFuture<T> future;
        if (const auto found = runs->find(subject); found != runs->end()) {
            future = found->second;
        } else {
            QPromise<T> promise;
            promise.start();
            future = promise.future();
            runs->emplace(subject, future);
            // Left to run on its own: the promise tells every caller.
            auto started = start(runs, std::move(subject), std::move(promise), std::move(body));
            Q_UNUSED(started);
        }
        co_return co_await future;
    }

private:
    using Runs = std::map<std::string, QFuture<T>>;

    static QCoro::Task<> start(std::shared_ptr<Runs> runs, std::string subject, QPromise<T> promise, Body body)
    {
        try {
            auto task = body();
            promise.addResult(co_await std::move(task));
        } catch (...) {
            promise.setException(std::current_exception());
        }
        runs->erase(subject);
        promise.finish();
    }

    std::shared_ptr<Runs> runs_ = std::make_shared<Runs>();
};

} // namespace quorval
