/*
 * Keeps pending callbacks in a table that a test drains by moving time, with no thread or real
 * waiting. callAfter() and callEvery() both file an entry through add() and return a handle whose
 * destruction removes it, so the caller must hold the handle for as long as it wants the calls.
 * The clock owns the table and the handles refer to it weakly, so either may be destroyed first.
 */
#pragma once

// A VmxClock moved by hand: advance() runs the calls that fall due on the
// way, in time order; jump() moves the time without running anything, as a
// suspended process sees it.

#include "connection/vmx_clock.h"

#include <algorithm>
#include <map>
#include <memory>

namespace connection_testing {

class ManualVmxClock : public quorval::VmxClock {
    struct Entry {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval; // zero: once
        Callback callback;
    };
    struct Timers {
        std::map<int, Entry> entries;
        int nextId = 0;
    };

    class Handle final : public quorval::VmxTimer {
    public:
        Handle(std::weak_ptr<Timers> timers, int id)
            : timers_(std::move(timers))
            , id_(id)
        {
        }
        ~Handle() override
        {
            // Erasing the id of a one-shot call that has already run does nothing, and ids are not
            // reused, so an old handle cannot remove another timer.
            if (auto timers = timers_.lock())
                timers->entries.erase(id_);
        }

    private:
        std::weak_ptr<Timers> timers_;
        int id_;
    };

public:
    std::chrono::milliseconds now() const override { return now_; }
    std::chrono::system_clock::time_point wallNow() const override
    {
        return wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_);
    }
    std::unique_ptr<quorval::VmxTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return add(delay, std::chrono::milliseconds::zero(), std::move(callback));
    }
    std::unique_ptr<quorval::VmxTimer> callEvery(std::chrono::milliseconds interval, Callback callback) override
    {
        return add(interval, interval, std::move(callback));
    }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = now_ + by;
        while (true) {
            // The search starts over each round because a callback may change the table. Among
            // equal due times the lowest id, the earliest created, runs first.
            auto next = std::min_element(timers_->entries.begin(), timers_->entries.end(),
                [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
            if (next == timers_->entries.end() || next->second.due > until)
                break;
            // After a jump() an entry can be overdue, and the time must not go back to it.
            now_ = std::max(now_, next->second.due);
            // A copy, since the entry may be erased before or during the call.
            Callback callback = next->second.callback;
            // A repeat counts from its due time, not from now: with a new 1000 ms timer,
            // jump(3500ms) and then advance(0ms) runs it three times, for 1000, 2000 and 3000.
            if (next->second.interval > std::chrono::milliseconds::zero())
                next->second.due += next->second.interval;
            else
                timers_->entries.erase(next);
            // The callback may drop its own timer or add others.
            callback();
        }
        now_ = until;
    }
    void jump(std::chrono::milliseconds by) { now_ += by; }

    int pending() const { return static_cast<int>(timers_->entries.size()); }
    // Whether a call is due exactly `after` from now.
    bool hasCallIn(std::chrono::milliseconds after) const
    {
        return std::any_of(timers_->entries.begin(), timers_->entries.end(),
            [&](const auto& entry) { return entry.second.due == now_ + after; });
    }

    std::chrono::system_clock::time_point wallStart {};

private:
    std::unique_ptr<quorval::VmxTimer> add(
        std::chrono::milliseconds delay, std::chrono::milliseconds interval, Callback callback)
    {
        const int id = timers_->nextId++;
        timers_->entries[id] = Entry {now_ + delay, interval, std::move(callback)};
        return std::make_unique<Handle>(timers_, id);
    }

    std::chrono::milliseconds now_ {1'000'000};
    std::shared_ptr<Timers> timers_ = std::make_shared<Timers>();
};

} // namespace connection_testing
