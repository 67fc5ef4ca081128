/*
 * Keeps a simulated time and an ordered map of pending callbacks for code that takes a landing
 * clock. callAfter files a callback under its due time and returns a handle that withdraws it when
 * destroyed. advance steps from one due time to the next, running each callback and then the event
 * loop. Handles refer back to the clock, so it must outlive them.
 */
#pragma once

#include "shell/landing/landing_clock.h"

#include <QCoreApplication>

#include <map>
#include <memory>

namespace landing_test {

// A clock that moves only when told to, firing what falls due in order and
// letting the event loop deliver what each call set off.
class ManualClock final : public quorval::LandingClock {
public:
    std::chrono::milliseconds now() const override { return now_; }

    std::unique_ptr<quorval::LandingTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        const auto id = nextId_++;
        // The id breaks ties: two callbacks due at 300 ms both stay in the map and run in the
        // order they were filed.
        pending_.emplace(std::make_pair(now_ + delay, id), std::move(callback));
        return std::make_unique<Handle>(*this, std::make_pair(now_ + delay, id));
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto until = now_ + by;
        // Work already queued may file a timer that falls due within this step, so it runs before
        // the loop looks.
        settle();
        while (!pending_.empty() && pending_.begin()->first.first <= until) {
            auto due = pending_.begin();
            now_ = due->first.first;
            // Moved out and erased before the call, because the callback may file timers or
            // destroy its own handle.
            Callback callback = std::move(due->second);
            pending_.erase(due);
            callback();
            settle();
        }
        now_ = until;
        settle();
    }

    std::size_t pendingCount() const { return pending_.size(); }

    // Delivers the futures' and coroutines' queued work.
    static void settle()
    {
        // Delivering one event may queue another, so several passes are made; the fixed count ends
        // even when work keeps queuing more.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

private:
    using Key = std::pair<std::chrono::milliseconds, std::uint64_t>;

    class Handle final : public quorval::LandingTimer {
    public:
        Handle(ManualClock& clock, Key key)
            : clock_(clock)
            , key_(key)
        {
        }
        // Once the callback has fired its key is gone and this erases nothing.
        ~Handle() override { clock_.pending_.erase(key_); }

    private:
        ManualClock& clock_;
        Key key_;
    };

    std::chrono::milliseconds now_ {0};
    std::uint64_t nextId_ = 0;
    std::map<Key, Callback> pending_;
};

} // namespace landing_test
