/*
 * Carries method calls and their answers as encoded messages over a messenger. invokeMethod()
 * encodes the name and arguments, and the reply comes back through decodeResponse() into the
 * callback; call() wraps the same route in a coroutine. On the receiving end, the installed
 * handler decodes each message and passes it on with a MethodResult, which owns the reply and
 * encodes the answer.
 */
#include "channels/method_channel.h"

namespace engine {

void MethodResult::success(const EncodableValue& value)
{
    reply_(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(
    const std::string& code, const std::optional<std::string>& message, const EncodableValue& details)
{
    reply_(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented()
{
    // An empty reply is what decodeResponse() reads as "not implemented".
    reply_({});
}

void MethodResult::respond(const MethodResponse& response)
{
    reply_(StandardMethodCodec::encodeResponse(response));
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger)
    , name_(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    if (handlerId_ != 0)
        messenger_.removeMessageHandler(name_, handlerId_);
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments, ResultCallback onResult)
{
    auto message = StandardMethodCodec::encodeMethodCall({method, arguments});
    // Without a callback no reply is asked for, so an error from the other side goes unnoticed.
    if (!onResult) {
        messenger_.send(name_, std::move(message));
        return;
    }
    messenger_.send(name_, std::move(message), [onResult = std::move(onResult)](std::span<const std::uint8_t> reply) {
        auto decoded = StandardMethodCodec::decodeResponse(reply);
        if (!decoded)
            onResult(MethodResponse::error("malformed_reply", decoded.error));
        else
            onResult(std::move(*decoded.value));
    });
}

namespace {

// Resumes the awaiting coroutine when the reply arrives; the reply always
// comes through the event loop, never from inside await_suspend.
struct CallAwaiter {
    MethodChannel& channel;
    std::string method;
    EncodableValue arguments;
    // Shared with the reply callback, which holds its own reference and fills it before the
    // coroutine reads it.
    std::shared_ptr<MethodResponse> result = std::make_shared<MethodResponse>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        channel.invokeMethod(method, arguments, [result = result, handle](MethodResponse response) {
            *result = std::move(response);
            // Must come after the store above: resuming runs await_resume(), which moves the
            // response out.
            handle.resume();
        });
    }
    MethodResponse await_resume() { return std::move(*result); }
};

} // namespace

// Parameters are taken by value so that they live in the coroutine frame, not in the caller's
// temporaries.
QCoro::Task<MethodResponse> MethodChannel::call(std::string method, EncodableValue arguments)
{
    // A named awaiter, not a temporary: GCC 12 destroys temporaries inside
    // co_await expressions twice.
    CallAwaiter awaiter {*this, std::move(method), std::move(arguments)};
    MethodResponse response = co_await awaiter;
    co_return response;
}

void MethodChannel::setMethodCallHandler(Handler handler, std::shared_ptr<TaskRunner> runner)
{
    if (!handler) {
        if (handlerId_ != 0)
            messenger_.removeMessageHandler(name_, handlerId_);
        handlerId_ = 0;
        return;
    }
    handlerId_ = messenger_.setMessageHandler(
        name_,
        [handler = std::move(handler)](EncodableBytes message, BinaryReply reply) {
            auto decoded = StandardMethodCodec::decodeMethodCall(message);
            // Made before the check, so that a malformed call can be answered through it.
            MethodResult result(std::move(reply));
            if (!decoded) {
                result.error("malformed_call", decoded.error);
                return;
            }
            handler(*decoded.value, std::move(result));
        },
        std::move(runner));
}

} // namespace engine
