#pragma once

#include "channels/binary_messenger.h"
#include "codec/standard_codec.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// A handler's one answer to a method call; usable from any thread. Dropped
// unanswered it answers "not implemented".
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply)
        : reply_(std::move(reply))
    {
    }
    MethodResult(MethodResult&&) noexcept = default;
    MethodResult& operator=(MethodResult&&) noexcept = default;

    void success(const EncodableValue& value = {});
    void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
        const EncodableValue& details = {});
    void notImplemented();
    void respond(const MethodResponse& response);

private:
    BinaryReply reply_;
};

class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall& call, MethodResult result)>;
    using ResultCallback = std::function<void(MethodResponse response)>;

    MethodChannel(BinaryMessenger& messenger, std::string name);
    // Removes the handler this channel set, so nothing calls into a dead
    // owner.
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const std::string& name() const { return name_; }

    // The callback runs on the calling thread. A reply that cannot be read
    // arrives as the error "malformed_reply".
    void invokeMethod(const std::string& method, const EncodableValue& arguments = {}, ResultCallback onResult = {});

    // Awaitable form of invokeMethod.
    QCoro::Task<MethodResponse> call(std::string method, EncodableValue arguments = {});

    // The handler runs on `runner`'s thread (by default the calling one); a
    // null handler removes it. A call that cannot be decoded is answered
    // with the error "malformed_call".
    void setMethodCallHandler(Handler handler, std::shared_ptr<TaskRunner> runner = TaskRunner::current());

private:
    BinaryMessenger& messenger_;
    std::string name_;
    std::uint64_t handlerId_ = 0;
};

} // namespace engine
