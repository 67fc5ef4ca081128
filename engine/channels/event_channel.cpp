/*
 * Runs both ends of an event stream over one named messenger channel. On the streaming side a
 * "listen" call makes a sink, stores it as the current one and hands it to onListen; "cancel" or a
 * newer "listen" takes that sink out again and switches it off. On the listening side, listen()
 * installs a message handler that sorts incoming envelopes into the listener's callbacks, and
 * cancel() removes it and tells the other end. The two roles keep separate handler ids, where 0
 * means none is set.
 */
#include "channels/event_channel.h"

#include "channels/method_channel.h"

#include <QMutex>

#include <atomic>

namespace engine {

namespace {

class ChannelSink final : public EventSink {
public:
    ChannelSink(std::weak_ptr<BinaryMessenger> handle, BinaryMessenger* raw, std::string channel)
        : handle_(std::move(handle))
        , tracked_(!handle_.expired())
        , raw_(raw)
        , channel_(std::move(channel))
    {
    }

    void success(const EncodableValue& event) override
    {
        if (active_)
            send(StandardMethodCodec::encodeSuccessEnvelope(event));
    }

    void error(
        const std::string& code, const std::optional<std::string>& message, const EncodableValue& details) override
    {
        if (active_)
            send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
    }

    void endOfStream() override
    {
        // The exchange lets the end marker go out once, even if two threads end the stream
        // together, and not at all after deactivate(). The marker is an empty message, which no
        // event can be mistaken for, since an envelope starts with a byte of its own.
        if (active_.exchange(false))
            send({});
    }

    bool isActive() const override { return active_; }
    void deactivate() { active_ = false; }

private:
    // Status changes may be sent from threads that outlive the engine: a
    // sink whose messenger is gone sends nothing.
    void send(EncodableBytes message)
    {
        // With no live handle at construction the raw pointer is used, so that messenger must
        // outlive the sink. Otherwise lock() keeps the messenger alive for the length of the send.
        if (!tracked_) {
            raw_->send(channel_, std::move(message));
        } else if (auto messenger = handle_.lock()) {
            messenger->send(channel_, std::move(message));
        }
    }

    std::weak_ptr<BinaryMessenger> handle_;
    // Computed from handle_ in the constructor, so it must stay declared after it: members are
    // initialized in declaration order.
    bool tracked_;
    BinaryMessenger* raw_;
    std::string channel_;
    std::atomic<bool> active_ = true;
};

} // namespace

// Owned by the message handler's closure, not by the channel object. The mutex guards only the
// swap of the sink; the stream handler's callbacks run outside it.
struct EventChannel::StreamState {
    QMutex mutex;
    std::shared_ptr<ChannelSink> sink;
};

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger)
    , name_(std::move(name))
{
}

EventChannel::~EventChannel()
{
    if (handlerId_ != 0)
        messenger_.removeMessageHandler(name_, handlerId_);
    if (listenerId_ != 0)
        cancel();
}

void EventChannel::setStreamHandler(StreamHandler handler, std::shared_ptr<TaskRunner> runner)
{
    // A handler without onListen clears the registration, whatever its onCancel holds.
    if (!handler.onListen) {
        if (handlerId_ != 0)
            messenger_.removeMessageHandler(name_, handlerId_);
        handlerId_ = 0;
        return;
    }
    auto state = std::make_shared<StreamState>();
    // The sink may outlive the messenger; it is made from its handle.
    std::weak_ptr<BinaryMessenger> handle = messenger_.weakHandle();
    // The closure below captures copies and this pointer rather than `this`, so it never reads the
    // channel object from the runner's thread.
    BinaryMessenger* raw = &messenger_;
    const std::string name = name_;
    handlerId_ = messenger_.setMessageHandler(
        name_,
        [state, handler = std::move(handler), handle, raw, name](EncodableBytes message, BinaryReply reply) {
            MethodResult result(std::move(reply));
            auto decoded = StandardMethodCodec::decodeMethodCall(message);
            if (!decoded) {
                result.error("malformed_call", decoded.error);
                return;
            }
            const MethodCall& call = *decoded.value;
            auto answer = [&result](const std::optional<StreamError>& refused) {
                if (refused)
                    result.error(refused->code, refused->message, refused->details);
                else
                    result.success();
            };
            if (call.method == "listen") {
                std::shared_ptr<ChannelSink> previous;
                auto sink = std::make_shared<ChannelSink>(handle, raw, name);
                {
                    QMutexLocker lock(&state->mutex);
                    previous = std::exchange(state->sink, sink);
                }
                // A new listener replaces the old one: the old stream is
                // cancelled first, as if its listener had said so.
                if (previous) {
                    // Switched off before onCancel runs, so events the old stream still produces
                    // while winding down are dropped.
                    previous->deactivate();
                    if (handler.onCancel)
                        handler.onCancel({});
                }
                answer(handler.onListen(call.arguments, sink));
            } else if (call.method == "cancel") {
                std::shared_ptr<ChannelSink> active;
                {
                    QMutexLocker lock(&state->mutex);
                    active = std::exchange(state->sink, nullptr);
                }
                // endOfStream() leaves the sink stored, so the first "cancel" after a finished
                // stream still reaches onCancel; a second one gets this error.
                if (!active) {
                    result.error("error", "No active stream to cancel");
                    return;
                }
                active->deactivate();
                answer(handler.onCancel ? handler.onCancel(call.arguments) : std::nullopt);
            } else {
                result.notImplemented();
            }
        },
        std::move(runner));
}

void EventChannel::listen(const EncodableValue& arguments, StreamListener listener)
{
    if (listenerId_ != 0)
        cancel();

    // Marks this one subscription. Both closures hold it, so an event or answer that arrives after
    // cancel() is ignored, even when a newer subscription has begun.
    auto alive = std::make_shared<bool>(true);
    subscriptionAlive_ = alive;
    auto shared = std::make_shared<StreamListener>(std::move(listener));
    // The event handler is in place before "listen" goes out, so events sent
    // from inside the other side's onListen are not lost.
    listenerId_ = messenger_.setMessageHandler(name_, [shared, alive](EncodableBytes message, BinaryReply) {
        if (!*alive)
            return;
        // The flag falls before onDone runs, so later messages and a late answer to "listen" are
        // ignored. listenerId_ stays set, so a following cancel() still tells the streaming side.
        if (message.empty()) {
            *alive = false;
            if (shared->onDone)
                shared->onDone();
            return;
        }
        auto decoded = StandardMethodCodec::decodeResponse(message);
        // One unreadable event is reported and the subscription goes on.
        if (!decoded) {
            if (shared->onError)
                shared->onError({"malformed_event", decoded.error, {}});
            return;
        }
        const MethodResponse& event = *decoded.value;
        if (event.isSuccess()) {
            if (shared->onEvent)
                shared->onEvent(event.value);
        } else if (shared->onError) {
            shared->onError({event.code, event.message, event.details});
        }
    });

    // A temporary channel is enough: it sets no handler, so its destructor removes nothing, and
    // the callback captures copies.
    MethodChannel(messenger_, name_)
        .invokeMethod("listen", arguments, [shared, alive, name = name_](MethodResponse response) {
            if (!*alive || response.isSuccess() || !shared->onError)
                return;
            if (response.isError())
                shared->onError({response.code, response.message, response.details});
            else
                shared->onError({"not_implemented", "No stream handler for " + name, {}});
        });
}

void EventChannel::cancel(const EncodableValue& arguments)
{
    if (listenerId_ == 0)
        return;
    messenger_.removeMessageHandler(name_, listenerId_);
    listenerId_ = 0;
    if (subscriptionAlive_)
        *subscriptionAlive_ = false;
    subscriptionAlive_.reset();
    // The empty callback discards the answer, including the error for a stream that is no longer
    // active.
    MethodChannel(messenger_, name_).invokeMethod("cancel", arguments, [](MethodResponse) {});
}

} // namespace engine
