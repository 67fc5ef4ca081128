#pragma once

// A Clock moved by hand: advance() runs the calls that fall due on the way,
// in time order (those due together in the order they were set); jump()
// moves the time without running anything, as a suspended process sees it.
// The wall clock is `wallStart` plus the time moved since the start.

#include "core/clock.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace shell_testing {

class ManualClock final : public quorval::Clock {
public:
    // Not zero, so a time read at the start is not mistaken for none.
    static constexpr std::chrono::milliseconds kStart {1'000'000};

    std::chrono::milliseconds now() const override { return now_; }
    std::chrono::system_clock::time_point wallNow() const override
    {
        return wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - kStart);
    }
    std::unique_ptr<quorval::ClockTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return add(delay, std::chrono::milliseconds::zero(), std::move(callback));
    }
    std::unique_ptr<quorval::ClockTimer> callEvery(std::chrono::milliseconds interval, Callback callback) override
    {
        return add(interval, interval, std::move(callback));
    }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = now_ + by;
        settle();
        while (true) {
            // The map is in the order the calls were set, so the first of
            // equal times wins.
            auto next = std::min_element(timers_->entries.begin(), timers_->entries.end(),
                [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
            if (next == timers_->entries.end() || next->second.due > until)
                break;
            now_ = std::max(now_, next->second.due);
            Callback callback = next->second.callback;
            if (next->second.interval > std::chrono::milliseconds::zero())
                next->second.due += next->second.interval;
            else
                timers_->entries.erase(next);
            // The callback may drop its own timer or add others.
            callback();
            settle();
        }
        now_ = until;
        settle();
    }
    void jump(std::chrono::milliseconds by) { now_ += by; }

    int pending() const { return static_cast<int>(timers_->entries.size()); }
    // Whether a call is due exactly `after` from now.
    bool hasCallIn(std::chrono::milliseconds after) const
    {
        return std::any_of(timers_->entries.begin(), timers_->entries.end(),
            [&](const auto& entry) { return entry.second.due == now_ + after; });
    }

    // 2027-01-15; tests set their own or move it alone.
    std::chrono::system_clock::time_point wallStart {std::chrono::milliseconds(1'800'000'000'000)};
    // Run before, between and after the calls advance() makes, for tests
    // whose calls set off queued work (the event loop's, say).
    std::function<void()> onSettle;

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval; // zero: once
        Callback callback;
    };
    struct Timers {
        std::map<int, Entry> entries;
        int nextId = 0;
    };

    class Handle final : public quorval::ClockTimer {
    public:
        Handle(std::weak_ptr<Timers> timers, int id)
            : timers_(std::move(timers))
            , id_(id)
        {
        }
        ~Handle() override
        {
            if (auto timers = timers_.lock())
                timers->entries.erase(id_);
        }

    private:
        std::weak_ptr<Timers> timers_;
        int id_;
    };

    std::unique_ptr<quorval::ClockTimer> add(
        std::chrono::milliseconds delay, std::chrono::milliseconds interval, Callback callback)
    {
        const int id = timers_->nextId++;
        timers_->entries[id] = Entry {now_ + delay, interval, std::move(callback)};
        return std::make_unique<Handle>(timers_, id);
    }

    void settle() const
    {
        if (onSettle)
            onSettle();
    }

    std::chrono::milliseconds now_ {kStart};
    std::shared_ptr<Timers> timers_ = std::make_shared<Timers>();
};

} // namespace shell_testing
