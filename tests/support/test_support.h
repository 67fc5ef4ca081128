#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace testing_support {

// Runs the event loop until `done` holds or `timeout` passes; true when it
// held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Spins the event loop for `duration`, for tests that check that something
// does NOT happen.
void spin(std::chrono::milliseconds duration);

namespace detail {
// Free coroutines, not lambdas: a coroutine lambda's captures die with the
// temporary lambda object while the coroutine still runs.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T>* result, bool* finished)
{
    *result = co_await std::move(task);
    *finished = true;
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, bool* finished)
{
    co_await std::move(task);
    *finished = true;
}
} // namespace detail

// Drives a coroutine to completion on this thread's event loop; empty when
// it did not finish in time. A coroutine that did not finish must not
// outlive what it points at, so the driver is kept until the process ends.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto result = std::make_shared<std::optional<T>>();
    auto finished = std::make_shared<bool>(false);
    auto* driver = new QCoro::Task<>(detail::drive(std::move(task), result.get(), finished.get()));
    const bool done = waitUntil([&] { return *finished; }, timeout);
    if (!done) {
        // Leaked on purpose with the state it writes to.
        new std::shared_ptr<std::optional<T>>(result);
        new std::shared_ptr<bool>(finished);
        return std::nullopt;
    }
    delete driver;
    return *result;
}

inline bool runTask(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto finished = std::make_shared<bool>(false);
    auto* driver = new QCoro::Task<>(detail::driveVoid(std::move(task), finished.get()));
    if (!waitUntil([&] { return *finished; }, timeout)) {
        new std::shared_ptr<bool>(finished);
        return false;
    }
    delete driver;
    return true;
}

} // namespace testing_support
