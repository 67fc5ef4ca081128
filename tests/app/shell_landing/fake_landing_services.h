/*
 * Stands in for the tunnel, the API and the settings behind the landing, so that a test decides
 * when each asynchronous answer arrives. The API and settings fakes hand out futures from Pending
 * members; the test calls succeed() or fail() on such a member and then settle(), which lets the
 * waiting coroutines run on. Plain flags answer the synchronous questions, and the call counts
 * show which steps were reached.
 */
#pragma once

#include "app/core/manual_clock.h"
#include "shell/landing/landing_services.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>
#include <stdexcept>

namespace landing_test {

// Delivers the futures' and coroutines' queued work.
inline void settle()
{
    // One pass may not be enough: work delivered in it can queue more, as when a finished future
    // resumes a coroutine that awaits the next one.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The hand-moved clock, letting the event loop deliver what each of its
// calls set off.
inline std::shared_ptr<shell_testing::ManualClock> makeClock()
{
    auto clock = std::make_shared<shell_testing::ManualClock>();
    clock->onSettle = settle;
    return clock;
}

// A future the test settles by hand; counts who asked for it.
template <typename T> class Pending {
public:
    Pending() { reset(); }

    void reset()
    {
        // Futures handed out earlier stay tied to the old promise. The call count is not reset.
        promise_ = std::make_shared<QPromise<T>>();
        promise_->start();
    }
    QFuture<T> future()
    {
        ++calls;
        // Callers share one state, so settling the promise once settles every future given out
        // since the last reset.
        return promise_->future();
    }
    void succeed() requires std::is_void_v<T> { promise_->finish(); }
    template <typename U = T> void succeed(U value) requires(!std::is_void_v<T>)
    {
        // The value goes in before finish(), as a finished promise takes no more results.
        promise_->addResult(value);
        promise_->finish();
    }
    void fail()
    {
        promise_->setException(std::make_exception_ptr(std::runtime_error("failed")));
        promise_->finish();
    }
    // Asks the promise directly, so that looking does not count as a call.
    bool settled() const { return promise_->future().isFinished(); }
    bool cancelled() const { return promise_->future().isCanceled(); }

    int calls = 0;

private:
    std::shared_ptr<QPromise<T>> promise_;
};

class FakeTunnel final : public quorval::LandingTunnel {
public:
    bool answers() override
    {
        if (throws)
            throw std::runtime_error("no status");
        return true;
    }
    bool throws = false;
};

class FakeApi final : public quorval::LandingApi {
public:
    bool hasRestoredSession() override { return restoredSession; }
    QFuture<void> runStartupSequence() override { return startup.future(); }
    bool isEndpointUnavailable() override { return endpointUnavailable; }
    QFuture<bool> checkAuth(bool useSharedStartupAnswer) override
    {
        // Stays empty until the check is first asked for, which tells "not asked" from "asked with
        // false".
        lastAuthUsedSharedAnswer = useSharedStartupAnswer;
        return auth.future();
    }
    bool isLoggedIn() override { return loggedIn; }
    QFuture<bool> bootstrapGuestSilently() override { return guest.future(); }
    QFuture<void> loadShop() override { return shop.future(); }
    bool hasProducts() override { return products; }
    bool hasBonuses() override { return bonuses; }

    bool restoredSession = false;
    bool endpointUnavailable = false;
    bool loggedIn = false;
    bool products = true;
    bool bonuses = true;
    std::optional<bool> lastAuthUsedSharedAnswer;
    Pending<void> startup;
    Pending<bool> auth;
    Pending<bool> guest;
    Pending<void> shop;
};

class FakeSettings final : public quorval::LandingSettings {
public:
    QFuture<void> loaded() override { return load.future(); }
    bool hasCachedMembership() override { return cachedMembership; }

    bool cachedMembership = true;
    Pending<void> load;
};

// The three fakes as the landing finds them.
struct FakeProviders {
    std::shared_ptr<FakeTunnel> tunnel = std::make_shared<FakeTunnel>();
    std::shared_ptr<FakeApi> api = std::make_shared<FakeApi>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();

    // Shares the fakes rather than copying them, so flags changed later still reach a landing that
    // holds these services.
    quorval::LandingServices services() const { return {tunnel, api, settings}; }
};

} // namespace landing_test
