#pragma once

// A stream over a channel name. The listening side calls "listen" and
// "cancel"; the streaming side sends each event as a success envelope, an
// error event as an error envelope, and the end of the stream as an empty
// message.

#include "channels/binary_messenger.h"
#include "codec/standard_codec.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Where the streaming side puts its events; usable from any thread. After
// the stream ended or was cancelled, sending does nothing.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const EncodableValue& event) = 0;
    virtual void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
        const EncodableValue& details = {})
        = 0;
    virtual void endOfStream() = 0;
    virtual bool isActive() const = 0;
};

struct StreamError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

struct StreamHandler {
    // Returns an error to refuse the listener.
    std::function<std::optional<StreamError>(const EncodableValue& arguments, std::shared_ptr<EventSink> sink)>
        onListen;
    std::function<std::optional<StreamError>(const EncodableValue& arguments)> onCancel;
};

struct StreamListener {
    std::function<void(const EncodableValue& event)> onEvent;
    // Error events, and a refused or unanswered "listen".
    std::function<void(const StreamError& error)> onError;
    std::function<void()> onDone;
};

class EventChannel {
public:
    EventChannel(BinaryMessenger& messenger, std::string name);
    // Removes its stream handler, or cancels its subscription.
    ~EventChannel();
    EventChannel(const EventChannel&) = delete;
    EventChannel& operator=(const EventChannel&) = delete;

    const std::string& name() const { return name_; }

    // Streaming side; the handler runs on `runner`'s thread.
    void setStreamHandler(StreamHandler handler, std::shared_ptr<TaskRunner> runner = TaskRunner::current());

    // Listening side; callbacks run on the calling thread. Events that come
    // before the answer to "listen" are delivered too. A second listen
    // replaces the first subscription.
    void listen(const EncodableValue& arguments, StreamListener listener);
    void cancel(const EncodableValue& arguments = {});
    bool isListening() const { return listenerId_ != 0; }

private:
    struct StreamState;

    BinaryMessenger& messenger_;
    std::string name_;
    std::uint64_t handlerId_ = 0;
    std::uint64_t listenerId_ = 0;
    std::shared_ptr<bool> subscriptionAlive_;
};

} // namespace engine
