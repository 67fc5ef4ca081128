#pragma once

// Named binary channels between the host and the app. Each side has its own
// messenger: what one side sends reaches the handler the other side
// registered under that channel name.

#include "channels/task_runner.h"
#include "codec/encodable_value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

using BinaryReplyHandler = std::function<void(std::span<const std::uint8_t> reply)>;

// The one answer to a message. It may be used from any thread; the answer
// runs the sender's reply handler on the sender's thread. An empty answer
// means "not implemented", and a reply that is dropped unanswered sends
// that, so a caller never waits for a handler that forgot it.
class BinaryReply {
public:
    BinaryReply() = default;
    BinaryReply(BinaryReplyHandler handler, std::shared_ptr<TaskRunner> callerRunner);
    BinaryReply(BinaryReply&&) noexcept = default;
    BinaryReply& operator=(BinaryReply&& other) noexcept;
    BinaryReply(const BinaryReply&) = delete;
    BinaryReply& operator=(const BinaryReply&) = delete;
    ~BinaryReply();

    // Later calls after the first do nothing.
    void operator()(EncodableBytes reply);
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using BinaryMessageHandler = std::function<void(EncodableBytes message, BinaryReply reply)>;

class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Without a reply handler the message is fire-and-forget (events).
    virtual void send(const std::string& channel, EncodableBytes message, BinaryReplyHandler onReply = {}) = 0;

    // The handler runs on `runner`'s thread, by default the calling one. The
    // returned id lets its owner remove exactly this registration.
    virtual std::uint64_t setMessageHandler(const std::string& channel, BinaryMessageHandler handler,
        std::shared_ptr<TaskRunner> runner = TaskRunner::current())
        = 0;
    // With an id, removes the handler only while that registration is the
    // current one, so a later owner of the name is left alone.
    virtual void removeMessageHandler(const std::string& channel, std::uint64_t id = 0) = 0;

    // A handle that expires with the messenger, for senders on other threads
    // (event sinks) that may outlive the engine. Empty when the messenger
    // does not track its lifetime.
    virtual std::weak_ptr<BinaryMessenger> weakHandle() { return {}; }
};

// The pair of messengers of one engine: the platform side is the host's,
// the app side is handed to the app module.
class MessengerLink {
public:
    MessengerLink();
    ~MessengerLink();
    MessengerLink(const MessengerLink&) = delete;
    MessengerLink& operator=(const MessengerLink&) = delete;

    BinaryMessenger& platformSide();
    BinaryMessenger& appSide();

private:
    struct Shared;
    class Endpoint;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Endpoint> platform_;
    std::shared_ptr<Endpoint> app_;
};

} // namespace engine
