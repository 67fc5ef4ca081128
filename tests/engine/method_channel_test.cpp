// Method channels across the two sides of one messenger link, with the
// host's handlers on their own platform thread as in the running program.

#include "channels/method_channel.h"
#include "channels/platform_thread.h"
#include "support/test_support.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The test thread plays the app and the platform thread runs the host's handlers, so a call
// crosses threads both ways. Members are destroyed in reverse order, which ends platform before
// the link goes.
class MethodChannelTest : public ::testing::Test {
protected:
    MessengerLink link;
    PlatformThread platform;

    // Registers on the platform thread, as the host does.
    void serve(MethodChannel& channel, MethodChannel::Handler handler)
    {
        channel.setMethodCallHandler(std::move(handler), platform.runner());
    }

    // Makes one call and waits for its reply. A missing reply is recorded as a failure, and
    // TEST_TIMEOUT is returned so that the caller's comparison still has a value. EXPECT is used
    // because a fatal ASSERT cannot return from a function that gives back a value.
    MethodResponse callFromApp(
        const std::string& channel, const std::string& method, const EncodableValue& arguments = {})
    {
        MethodChannel caller(link.appSide(), channel);
        auto response = runTask(caller.call(method, arguments));
        EXPECT_TRUE(response.has_value()) << "no reply to " << method;
        return response.value_or(MethodResponse::error("TEST_TIMEOUT"));
    }
};

} // namespace

// Runs each way a handler can end. A result dropped without an answer must still reach the caller
// as not implemented, the same as an explicit notImplemented(), or the caller would wait for good.
TEST_F(MethodChannelTest, HandlerAnswersReachTheCaller)
{
    MethodChannel host(link.platformSide(), "test/core");
    serve(host, [](const MethodCall& call, MethodResult result) {
        if (call.method == "ok")
            result.success(EncodableMap {{"echo", call.arguments}});
        else if (call.method == "fail")
            result.error("START_FAILED", "core refused", EncodableValue(std::int32_t {3}));
        else if (call.method == "failBare")
            result.error("NO_SERVICE");
        else if (call.method == "forget")
            return; // dropped unanswered
        else
            result.notImplemented();
    });

    struct Case {
        std::string method;
        MethodResponse expected;
    };
    const std::vector<Case> cases = {
        {"ok", MethodResponse::success(EncodableMap {{"echo", "arg"}})},
        {"fail", MethodResponse::error("START_FAILED", "core refused", EncodableValue(std::int32_t {3}))},
        {"failBare", MethodResponse::error("NO_SERVICE")},
        {"forget", MethodResponse::notImplemented()},
        {"selectOutbound", MethodResponse::notImplemented()},
    };
    // The argument "arg" matters only to "ok", which must return it as {"echo": "arg"}.
    // "selectOutbound" stands for a method the handler does not know and takes its last branch.
    for (const auto& c : cases)
        EXPECT_EQ(callFromApp("test/core", c.method, "arg"), c.expected) << c.method;
}

TEST_F(MethodChannelTest, ChannelWithoutHandlerAnswersNotImplemented)
{
    EXPECT_TRUE(callFromApp("test/nobody", "anything").isNotImplemented());

    // A handler that was set and removed again is gone too.
    MethodChannel host(link.platformSide(), "test/removed");
    serve(host, [](const MethodCall&, MethodResult result) { result.success(true); });
    host.setMethodCallHandler(nullptr);
    EXPECT_TRUE(callFromApp("test/removed", "anything").isNotImplemented());
}

// Follows one call over three threads: the handler on the platform thread, the answer from a
// worker, and the reply callback back on the thread that made the call.
TEST_F(MethodChannelTest, HandlerRunsOnPlatformThreadAndReplyFromWorkerReachesCallerThread)
{
    std::atomic<QThread*> handlerThread = nullptr;
    std::vector<std::thread> workers;
    MethodChannel host(link.platformSide(), "test/worker");
    serve(host, [&](const MethodCall&, MethodResult result) {
        handlerThread = QThread::currentThread();
        // Long work leaves the platform thread and answers from elsewhere.
        workers.emplace_back([result = std::move(result)]() mutable {
            // Holds the answer back so that the handler has returned by the time it is given.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            result.success("done");
        });
    });

    // Needs no atomic, unlike handlerThread: the callback that writes it is expected on this same
    // thread.
    QThread* replyThread = nullptr;
    std::optional<MethodResponse> response;
    MethodChannel caller(link.appSide(), "test/worker");
    caller.invokeMethod("start", {}, [&](MethodResponse r) {
        replyThread = QThread::currentThread();
        response = std::move(r);
    });
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(handlerThread.load(), platform.thread());
    EXPECT_EQ(replyThread, QThread::currentThread());
    EXPECT_EQ(response->value, EncodableValue("done"));
    // A std::thread destroyed while still joinable ends the process, so the workers are joined
    // before the vector goes.
    for (auto& worker : workers)
        worker.join();
}

// A result is independent of the channel that handed it out: once the host channel is destroyed,
// new calls find no handler, yet the call already taken can still be answered.
TEST_F(MethodChannelTest, ReplyAfterHandlerIsDestroyedIsSafe)
{
    std::optional<MethodResult> kept;
    std::atomic<bool> received = false;
    auto host = std::make_unique<MethodChannel>(link.platformSide(), "test/late");
    serve(*host, [&](const MethodCall&, MethodResult result) {
        // Stored before received is set, so once the test sees the flag it may use kept from its
        // own thread.
        kept.emplace(std::move(result));
        received = true;
    });

    std::optional<MethodResponse> response;
    MethodChannel caller(link.appSide(), "test/late");
    caller.invokeMethod("slow", {}, [&](MethodResponse r) { response = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return received.load(); }));

    host.reset();
    EXPECT_TRUE(callFromApp("test/late", "again").isNotImplemented()) << "a destroyed channel's handler is removed";

    // 1 << 40 is 1099511627776, too large for 32 bits, so the comparison also shows that the full
    // 64-bit value survives the trip.
    kept->success(std::int64_t {1} << 40);
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->value, EncodableValue(std::int64_t {1} << 40));
}

// Runs a separate program, because a hang at exit can only be observed, and ended, from outside
// the process.
TEST(MessengerExitTest, AMessageStillQueuedAtExitDoesNotHoldUpTheExit)
{
    // The application's clean-up discards the message; the reply it drops
    // used to post under Qt's event-queue lock and hang the process.
    QProcess process;
    process.start(QStringLiteral(QUEUED_AT_EXIT_PATH), {});
    ASSERT_TRUE(process.waitForStarted());
    // Gives the child 20 seconds. If it is still running it is killed before the assertion, which
    // returns from the test at once.
    const bool ended = process.waitForFinished(20'000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the process hung at exit";
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(MethodChannelTest, ReplyAfterCallerThreadEndedIsDropped)
{
    std::optional<MethodResult> kept;
    std::atomic<bool> received = false;
    MethodChannel host(link.platformSide(), "test/orphan");
    serve(host, [&](const MethodCall&, MethodResult result) {
        kept.emplace(std::move(result));
        received = true;
    });

    std::atomic<bool> replied = false;
    // The thread runs just this function and no event loop, so it ends once the call is sent and
    // nothing is left there to run the callback.
    std::unique_ptr<QThread> callerThread(QThread::create([&] {
        MethodChannel caller(link.appSide(), "test/orphan");
        caller.invokeMethod("ping", {}, [&](MethodResponse) { replied = true; });
    }));
    callerThread->start();
    // The thread must be finished before the answer is given below; otherwise the reply might
    // still find its caller alive.
    ASSERT_TRUE(callerThread->wait(5000));
    ASSERT_TRUE(waitUntil([&] { return received.load(); }));

    kept->success("pong");
    // A wrongly delivered reply gets 50 ms to set the flag.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(replied.load());
}

// Sends bytes straight through the link, below the method codec, that do not decode as a call. The
// channel must answer by itself without running the handler.
TEST_F(MethodChannelTest, UnreadableCallIsAnsweredWithAnError)
{
    MethodChannel host(link.platformSide(), "test/raw");
    bool called = false;
    serve(host, [&](const MethodCall&, MethodResult result) {
        called = true;
        result.success();
    });

    std::optional<Decoded<MethodResponse>> reply;
    link.appSide().send("test/raw", {7, 200},
        [&](std::span<const std::uint8_t> bytes) { reply = StandardMethodCodec::decodeResponse(bytes); });
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    // Two levels are checked: the reply itself decodes, and what it holds is an error.
    ASSERT_TRUE(reply->value.has_value());
    EXPECT_EQ(reply->value->code, "malformed_call");
    EXPECT_FALSE(reply->value->message.value_or("").empty());
    EXPECT_FALSE(called);
}

// The reverse case: a raw message handler replies with bytes that are no valid response, and the
// calling side has to turn them into an error.
TEST_F(MethodChannelTest, UnreadableReplyArrivesAsAnError)
{
    link.platformSide().setMessageHandler(
        "test/garbage",
        [](EncodableBytes, BinaryReply reply) {
            reply({0, 99});
        },
        platform.runner());
    const auto response = callFromApp("test/garbage", "x");
    EXPECT_EQ(response.code, "malformed_reply");
}
