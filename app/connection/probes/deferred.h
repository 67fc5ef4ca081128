#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorval {

// A value that arrives later, or a failure instead: settled once, by
// whoever comes first; later attempts are ignored. Copies share the state.
// Callbacks run at the moment it settles; a coroutine that awaits it
// resumes from the event loop, so settling never runs a waiter's code
// inside the settler's step.
template <typename T> class Deferred {
public:
    using Callback = std::function<void(const std::optional<T>&)>;

    Deferred()
        : state_(std::make_shared<State>())
    {
    }

    bool isSettled() const { return state_->settled; }
    bool isSameAs(const Deferred& other) const { return state_ == other.state_; }
    // The value once settled with one.
    const std::optional<T>& value() const { return state_->value; }

    // False when it had settled already.
    bool resolve(T value) const { return settle(std::optional<T>(std::move(value))); }
    bool reject() const { return settle(std::nullopt); }

    // `callback` gets the value, or none for a failure; at once when settled.
    void onSettled(Callback callback) const
    {
        if (state_->settled) {
            callback(state_->value);
            return;
        }
        state_->callbacks.push_back(std::move(callback));
    }

    // co_await answers the value, or none for a failure.
    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->settled; }
            void await_suspend(std::coroutine_handle<> waiting)
            {
                state->callbacks.push_back([waiting](const std::optional<T>&) {
                    // Without an event loop (the process is ending) the waiter stays
                    // suspended.
                    if (QCoreApplication* app = QCoreApplication::instance())
                        QMetaObject::invokeMethod(
                            app, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
                });
            }
            std::optional<T> await_resume() const { return state->value; }
        };
        return Awaiter {state_};
    }

private:
    struct State {
        bool settled = false;
        std::optional<T> value;
        std::vector<Callback> callbacks;
    };

    bool settle(std::optional<T> value) const
    {
        if (state_->settled)
            return false;
        state_->settled = true;
        state_->value = std::move(value);
        // Taken out first: a callback may add another, which then runs at once.
        const std::vector<Callback> callbacks = std::exchange(state_->callbacks, {});
        for (const Callback& callback : callbacks)
            callback(state_->value);
        return true;
    }

    std::shared_ptr<State> state_;
};

} // namespace quorval
