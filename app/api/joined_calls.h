#pragma once

#include "core/answer_round.h"

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace quorval {

// Runs that must not go twice at once for one target (the claim of one
// bonus, the cancellation of one order, a sign-in): a call while one is on
// its way within the same session joins it and gets its outcome instead of
// starting again. The run ends when its own work does, not when a caller's
// guard gives up, so a press after a time-out still joins a request that
// may yet land. A run of a session that ended is joined by nobody: the next
// session's call starts its own.
class JoinedCalls {
public:
    template <typename T> using Body = std::function<QCoro::Task<T>()>;

    template <typename T> QCoro::Task<T> run(std::string key, AnswerRound::Ticket session, Body<T> body)
    {
        const std::shared_ptr<Runs> runs = runs_;
        QFuture<T> future;
        const auto found = runs->find(key);
        if (found != runs->end() && found->second.session && found->second.type == std::type_index(typeid(T))) {
            future = *std::static_pointer_cast<QFuture<T>>(found->second.future);
        } else {
            QPromise<T> promise;
            promise.start();
            future = promise.future();
            const std::uint64_t serial = ++serial_;
            runs->insert_or_assign(
                key, Run {session, std::make_shared<QFuture<T>>(future), std::type_index(typeid(T)), serial});
            // Left to run on its own: the promise tells every caller.
            auto started = start<T>(runs, std::move(key), serial, std::move(promise), std::move(body));
            Q_UNUSED(started);
        }
        co_return co_await future;
    }

    // Whether a run for `key` of the session now running is on its way.
    bool isRunning(const std::string& key) const
    {
        const auto found = runs_->find(key);
        return found != runs_->end() && found->second.session;
    }

private:
    struct Run {
        AnswerRound::Ticket session;
        std::shared_ptr<void> future;
        std::type_index type = std::type_index(typeid(void));
        std::uint64_t serial = 0;
    };
    using Runs = std::map<std::string, Run>;

    template <typename T>
    static QCoro::Task<> start(
        std::shared_ptr<Runs> runs, std::string key, std::uint64_t serial, QPromise<T> promise, Body<T> body)
    {
        try {
            auto task = body();
            promise.addResult(co_await std::move(task));
        } catch (...) {
            promise.setException(std::current_exception());
        }
        // A later session's run may hold the key by now.
        if (const auto found = runs->find(key); found != runs->end() && found->second.serial == serial)
            runs->erase(found);
        promise.finish();
    }

    std::shared_ptr<Runs> runs_ = std::make_shared<Runs>();
    std::uint64_t serial_ = 0;
};

} // namespace quorval
