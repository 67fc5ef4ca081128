#pragma once

// The guard every provider operation runs its action under: a 30 s limit,
// failures turned into a RequestResult, an error snack bar only on a view
// that is still on show, and a loading flag raised around the call. The
// limit is waited on ApiClient's timing, so tests scale it.

#include "api/records/request_result.h"
#include "api/requests/request_catalogue.h"
#include "core/answer_round.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quorval {

inline constexpr std::chrono::milliseconds kGuardLimit {30000};
inline constexpr const char* kGuardTimeoutText = "Request timed out. Please try again.";

// The view a guarded call may show its snack bar on; none for code that has
// no view (the providers' own operations).
using ViewContext = QPointer<QQuickItem>;

// Whether a guarded call works for the session running when it starts
// (its result is dropped once that session ends), or for no session: the
// calls that make one (sign-in, registration, reset) and the public loads.
enum class GuardScope { session, none };

namespace guard_detail {

class Relay : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

template <typename T> struct State {
    Relay relay;
    bool finished = false;
    std::optional<T> value;
    std::optional<std::string> failure;
};

// How long the 30 s limit lasts on the event loop.
std::chrono::milliseconds limitDuration();
// The request core's session ticket.
AnswerRound::Ticket sessionTicket();
// The snack bar, when a view is given, still shown, and asked for.
void reportFailure(const ViewContext& context, bool showErrorSnack, const std::string& text);
std::string failureText(std::exception_ptr failure);

template <typename T, typename Action> QCoro::Task<> runAction(std::shared_ptr<State<T>> state, Action action)
{
    try {
        auto task = action();
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->failure = failureText(std::current_exception());
    }
    state->finished = true;
    Q_EMIT state->relay.done();
}

// Waits for the action's end, for at most the 30 s limit.
template <typename T> QCoro::Task<> waitWithinLimit(std::shared_ptr<State<T>> state)
{
    if (!state->finished) {
        auto finished = qCoro(&state->relay, &Relay::done, limitDuration());
        co_await std::move(finished);
    }
}

// The result of an action that finished, its failure reported as asked.
template <typename T> RequestResult<T> finishedResult(State<T>& state, const ViewContext& context, bool showErrorSnack)
{
    if (state.failure) {
        reportFailure(context, showErrorSnack, *state.failure);
        return RequestResult<T>::failure(*state.failure);
    }
    return RequestResult<T>::ok(std::move(*state.value));
}

} // namespace guard_detail

// The value type of an action's task.
template <typename Action> using GuardValue = typename std::invoke_result_t<Action&>::value_type;

// Runs the action, a callable answering a QCoro::Task of a value, under the
// 30 s limit. Never fails. The action is not cancelled when the limit runs
// out; its later result is dropped. In the session scope, a call whose
// session ended meanwhile answers RequestResult::ended() and shows nothing.
template <typename Action>
QCoro::Task<RequestResult<GuardValue<Action>>> runWithTimeout(
    Action action, ViewContext context, bool showErrorSnack, GuardScope scope = GuardScope::session)
{
    using T = GuardValue<Action>;
    const AnswerRound::Ticket session
        = scope == GuardScope::session ? guard_detail::sessionTicket() : AnswerRound::Ticket();
    auto state = std::make_shared<guard_detail::State<T>>();
    guard_detail::runAction<T>(state, std::move(action));
    auto waiting = guard_detail::waitWithinLimit(state);
    co_await std::move(waiting);
    if (scope == GuardScope::session && !session)
        co_return RequestResult<T>::ended();
    if (!state->finished) {
        guard_detail::reportFailure(context, showErrorSnack, kGuardTimeoutText);
        co_return RequestResult<T>::failure(kGuardTimeoutText);
    }
    co_return guard_detail::finishedResult(*state, context, showErrorSnack);
}

// For an action harmful to repeat: the same limit, but when it runs out
// the action is not given up. `onLimit` runs once (the caller says the
// outcome is not known yet) and the call goes on to answer the action's
// own outcome, so a late success is not told as a failure and the press
// that waits for it cannot send again.
template <typename Action>
QCoro::Task<RequestResult<GuardValue<Action>>> runUntilAnswered(Action action, ViewContext context, bool showErrorSnack,
    std::function<void()> onLimit, GuardScope scope = GuardScope::session)
{
    using T = GuardValue<Action>;
    const AnswerRound::Ticket session
        = scope == GuardScope::session ? guard_detail::sessionTicket() : AnswerRound::Ticket();
    const auto counts = [&] { return scope == GuardScope::none || bool(session); };
    auto state = std::make_shared<guard_detail::State<T>>();
    guard_detail::runAction<T>(state, std::move(action));
    auto waiting = guard_detail::waitWithinLimit(state);
    co_await std::move(waiting);
    if (!state->finished && counts()) {
        if (onLimit)
            onLimit();
        auto late = qCoro(&state->relay, &guard_detail::Relay::done);
        co_await std::move(late);
    }
    if (!counts())
        co_return RequestResult<T>::ended();
    co_return guard_detail::finishedResult(*state, context, showErrorSnack);
}

namespace guard_detail {

// The loading flag raised before the guard `start` makes and lowered after
// it, also when the guard itself fails.
template <typename T, typename Start>
QCoro::Task<RequestResult<T>> withLoadingFlag(std::function<void(bool)> setLoadingFlag, Start start)
{
    setLoadingFlag(true);
    std::optional<RequestResult<T>> result;
    try {
        auto guarded = start();
        result.emplace(co_await std::move(guarded));
    } catch (...) {
        setLoadingFlag(false);
        throw;
    }
    setLoadingFlag(false);
    co_return std::move(*result);
}

} // namespace guard_detail

// runWithTimeout with the loading flag raised before and lowered after,
// also when the guard itself fails. The flag is lowered for this call's own
// raise only (see ApiProvider::loadingSetter).
template <typename Action>
QCoro::Task<RequestResult<GuardValue<Action>>> runGuarded(Action action, ViewContext context,
    std::function<void(bool)> setLoadingFlag, bool showErrorSnack = true, GuardScope scope = GuardScope::session)
{
    auto run = guard_detail::withLoadingFlag<GuardValue<Action>>(std::move(setLoadingFlag),
        [&] { return runWithTimeout(std::move(action), std::move(context), showErrorSnack, scope); });
    co_return co_await std::move(run);
}

// The guard of a provider operation around one operation of the request
// catalogue: a harmful one is waited for until it answers, any other under
// the 30 s limit, as runWithTimeout.
template <typename Action>
QCoro::Task<RequestResult<GuardValue<Action>>> runTimedFor(
    Operation operation, Action action, GuardScope scope = GuardScope::session)
{
    if (!operationEntry(operation).harmful) {
        auto timed = runWithTimeout(std::move(action), ViewContext(), false, scope);
        co_return co_await std::move(timed);
    }
    auto answered = runUntilAnswered(std::move(action), ViewContext(), false, {}, scope);
    co_return co_await std::move(answered);
}

// runTimedFor with the loading flag raised before and lowered after, as
// runGuarded: for a harmful operation it stays up until the answer.
template <typename Action>
QCoro::Task<RequestResult<GuardValue<Action>>> runGuardedFor(Operation operation, Action action,
    std::function<void(bool)> setLoadingFlag, GuardScope scope = GuardScope::session)
{
    auto run = guard_detail::withLoadingFlag<GuardValue<Action>>(
        std::move(setLoadingFlag), [&] { return runTimedFor(operation, std::move(action), scope); });
    co_return co_await std::move(run);
}

// For a screen awaiting a provider operation harmful to repeat: at the
// guard's limit `atLimit` runs once (the screen says the outcome is not
// known yet and stays busy) and the wait goes on for the late outcome.
template <typename T> QCoro::Task<T> awaitUntilAnswered(QCoro::Task<T> call, std::function<void()> atLimit)
{
    auto action = [call = std::move(call)]() mutable -> QCoro::Task<T> { co_return co_await std::move(call); };
    auto guarded = runUntilAnswered(std::move(action), ViewContext(), false, std::move(atLimit), GuardScope::none);
    RequestResult<T> result = co_await std::move(guarded);
    co_return result.data ? std::move(*result.data) : T {};
}

// A flow of several steps around one operation of the catalogue that makes
// or ends a session (a sign-in, a registration, a reset, a deletion and
// the sign-out after it): one flow per target within the session, a second
// call joining the first whole, so that the session is made or ended once
// and what follows the answer is done once. `target` holds the body keys
// the flow's request will send for the operation's target.
template <typename T>
QCoro::Task<T> joinFlow(
    JoinedCalls& flows, Operation operation, const nlohmann::ordered_json& target, JoinedCalls::Body<T> body)
{
    const OperationEntry& entry = operationEntry(operation);
    return flows.run<T>(
        operationTarget(entry, std::string(entry.path), target), guard_detail::sessionTicket(), std::move(body));
}

} // namespace quorval
