/*
 * Carries byte messages between two endpoints in one process by posting tasks to the receiver's
 * runner, and carries each answer back the same way. Both endpoints share one handler table per
 * side: registering writes to the endpoint's own table, sending looks in the other's. A message
 * travels with a move-only reply object that posts the sender's callback to the sender's runner,
 * with empty bytes if it is dropped unanswered.
 */
#include "channels/binary_messenger.h"

#include <QMutex>

#include <unordered_map>

namespace engine {

struct BinaryReply::State {
    BinaryReplyHandler handler;
    std::shared_ptr<TaskRunner> callerRunner;
    std::atomic<bool> answered = false;
};

BinaryReply::BinaryReply(BinaryReplyHandler handler, std::shared_ptr<TaskRunner> callerRunner)
    : state_(std::make_shared<State>())
{
    state_->handler = std::move(handler);
    state_->callerRunner = std::move(callerRunner);
}

// The reply held so far is answered as empty first; overwriting it silently would leave its sender
// waiting.
BinaryReply& BinaryReply::operator=(BinaryReply&& other) noexcept
{
    if (this != &other) {
        if (state_)
            (*this)({});
        state_ = std::move(other.state_);
    }
    return *this;
}

BinaryReply::~BinaryReply()
{
    if (state_)
        (*this)({});
}

bool BinaryReply::answered() const
{
    return !state_ || state_->answered.load();
}

void BinaryReply::operator()(EncodableBytes reply)
{
    if (!state_ || state_->answered.exchange(true))
        return;
    // Giving up the state here is what makes later calls, answered() and the destructor see a
    // finished reply.
    auto state = std::move(state_);
    if (!state->handler || !state->callerRunner)
        return;
    // Copied out first, because the task below takes the state, and with it the state's own hold
    // on the runner.
    auto runner = state->callerRunner;
    // A caller whose thread has ended drops the reply.
    runner->post([state = std::move(state), reply = std::move(reply)]() mutable {
        auto handler = std::move(state->handler);
        handler(std::span<const std::uint8_t>(reply.data(), reply.size()));
    });
}

struct MessengerLink::Shared {
    struct Registration {
        std::uint64_t id = 0;
        std::shared_ptr<BinaryMessageHandler> handler;
        std::shared_ptr<TaskRunner> runner;
    };
    struct Side {
        QMutex mutex;
        std::unordered_map<std::string, Registration> handlers;
    };

    Side sides[2];
    // Starts at 1 because 0 is kept for no registration and, in a removal, for whichever one is
    // current.
    std::atomic<std::uint64_t> nextId = 1;
};

class MessengerLink::Endpoint final : public BinaryMessenger, public std::enable_shared_from_this<Endpoint> {
public:
    Endpoint(std::shared_ptr<Shared> shared, int self)
        : shared_(std::move(shared))
        , self_(self)
    {
    }

    void send(const std::string& channel, EncodableBytes message, BinaryReplyHandler onReply) override
    {
        BinaryReply reply;
        if (onReply)
            reply = BinaryReply(std::move(onReply), TaskRunner::current());

        Shared::Registration registration;
        {
            // Side 0 looks in table 1, and side 1 in table 0.
            auto& peer = shared_->sides[1 - self_];
            QMutexLocker lock(&peer.mutex);
            if (auto it = peer.handlers.find(channel); it != peer.handlers.end())
                registration = it->second;
        }
        if (!registration.handler)
            return; // the unanswered reply tells the caller "not implemented"

        // Checked again on the handler's thread: a handler removed meanwhile
        // does not run, and its caller hears "not implemented".
        std::weak_ptr<BinaryMessageHandler> weakHandler = registration.handler;
        registration.runner->post([weakHandler, message = std::move(message), reply = std::move(reply)]() mutable {
            if (auto handler = weakHandler.lock())
                (*handler)(std::move(message), std::move(reply));
        });
    }

    std::uint64_t setMessageHandler(
        const std::string& channel, BinaryMessageHandler handler, std::shared_ptr<TaskRunner> runner) override
    {
        auto& side = shared_->sides[self_];
        if (!handler) {
            removeMessageHandler(channel, 0);
            return 0;
        }
        const std::uint64_t id = shared_->nextId++;
        Shared::Registration registration {id, std::make_shared<BinaryMessageHandler>(std::move(handler)),
            runner ? std::move(runner) : TaskRunner::current()};
        // Declared outside the locked block so that a replaced handler is destroyed after the
        // mutex is released; its captures could otherwise call back into this table and deadlock.
        Shared::Registration previous;
        {
            QMutexLocker lock(&side.mutex);
            previous = std::exchange(side.handlers[channel], std::move(registration));
        }
        return id;
    }

    void removeMessageHandler(const std::string& channel, std::uint64_t id) override
    {
        auto& side = shared_->sides[self_];
        Shared::Registration removed;
        {
            QMutexLocker lock(&side.mutex);
            auto it = side.handlers.find(channel);
            // For example, if id 4 was replaced by id 5, removing 4 leaves the new handler in
            // place, while 0 removes it.
            if (it == side.handlers.end() || (id != 0 && it->second.id != id))
                return;
            removed = std::move(it->second);
            side.handlers.erase(it);
        }
        // `removed` releases the handler here, outside the lock: its
        // captures may do anything in their destructors.
    }

    // The link owns the endpoints, so the handle expires when the link is gone and no one has it
    // locked.
    std::weak_ptr<BinaryMessenger> weakHandle() override
    {
        return std::static_pointer_cast<BinaryMessenger>(shared_from_this());
    }

private:
    std::shared_ptr<Shared> shared_;
    int self_;
};

// The endpoints also own the shared tables, so one kept alive through a locked handle can still
// use them after the link is destroyed.
MessengerLink::MessengerLink()
    : shared_(std::make_shared<Shared>())
    , platform_(std::make_shared<Endpoint>(shared_, 0))
    , app_(std::make_shared<Endpoint>(shared_, 1))
{
}

MessengerLink::~MessengerLink() = default;

BinaryMessenger& MessengerLink::platformSide()
{
    return *platform_;
}

BinaryMessenger& MessengerLink::appSide()
{
    return *app_;
}

} // namespace engine
