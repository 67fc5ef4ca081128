#pragma once

#include <cstdint>
#include <memory>

namespace quorval {

// Whether an answer still counts. A screen state or the session owns a
// round and ends it when the user or the session moves on (Cancel, sign-out,
// back, a new attempt) and closes it when it is gone (dispose); each flow
// takes a ticket before it waits and asks it afterwards. A ticket that
// counts also means its owner is still alive, so the ticket is the only
// check an await needs.
class AnswerRound {
    struct State {
        std::uint64_t serial = 0;
        bool closed = false;
    };

public:
    class Ticket {
    public:
        // Counts for nothing.
        Ticket() = default;

        bool counts() const
        {
            const std::shared_ptr<const State> state = state_.lock();
            return state && !state->closed && state->serial == serial_;
        }
        explicit operator bool() const { return counts(); }

    private:
        friend class AnswerRound;
        Ticket(std::weak_ptr<const State> state, std::uint64_t serial)
            : state_(std::move(state))
            , serial_(serial)
        {
        }

        std::weak_ptr<const State> state_;
        std::uint64_t serial_ = 0;
    };

    AnswerRound() = default;
    AnswerRound(const AnswerRound&) = delete;
    AnswerRound& operator=(const AnswerRound&) = delete;

    // A ticket of the round now running; after close() one that never counts.
    Ticket ticket() const { return Ticket(state_, state_->serial); }
    // Every ticket taken so far stops counting; the next ones are a new round's.
    void end() { ++state_->serial; }
    // end() and the new round's ticket.
    Ticket next()
    {
        end();
        return ticket();
    }
    // For good: no ticket counts again.
    void close() { state_->closed = true; }
    bool isClosed() const { return state_->closed; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace quorval
