// Event channels: the app listens, the host streams from any thread.

#include "channels/event_channel.h"
#include "channels/platform_thread.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;
using testing_support::waitUntil;

namespace {

// Collects what a listener is told, in order of arrival. The callbacks hold this, so a Recorder
// must stay in place and outlive the channel that listens with it; the tests therefore declare it
// before the channel. Nothing is locked, so callbacks must run on the thread that reads the
// members.
struct Recorder {
    std::vector<EncodableValue> events;
    std::vector<StreamError> errors;
    int done = 0;

    StreamListener listener()
    {
        return {[this](const EncodableValue& e) { events.push_back(e); },
            [this](const StreamError& e) { errors.push_back(e); }, [this] { ++done; }};
    }
};

// Puts the host's channel on the platform side of a link, with its handlers run by the platform
// thread, while each test listens from the app side. The counters are atomic because that thread
// raises them and the test thread polls them.
class EventChannelTest : public ::testing::Test {
protected:
    MessengerLink link;
    PlatformThread platform;
    EventChannel host {link.platformSide(), "test/status"};
    std::shared_ptr<EventSink> sink;
    std::atomic<int> listens = 0;
    std::atomic<int> cancels = 0;

    // Without onListen every listener is accepted. With it, returning nullopt accepts and
    // returning a StreamError refuses.
    void serve(std::function<std::optional<StreamError>(std::shared_ptr<EventSink>)> onListen = {})
    {
        host.setStreamHandler(
            {[this, onListen](const EncodableValue&, std::shared_ptr<EventSink> s) -> std::optional<StreamError> {
                 // Stored before the counter goes up: a test that has seen listens change can then
                 // read the plain sink pointer without a race.
                 sink = s;
                 ++listens;
                 return onListen ? onListen(s) : std::nullopt;
             },
                [this](const EncodableValue&) -> std::optional<StreamError> {
                    ++cancels;
                    return std::nullopt;
                }},
            platform.runner());
    }
};

} // namespace

TEST_F(EventChannelTest, EventSentBeforeTheListenReplyIsDelivered)
{
    // The host sends its current status as soon as a listener attaches.
    serve([](std::shared_ptr<EventSink> s) {
        // Sent from inside the listen handler, so the event leaves before the handler's return
        // value can become the reply. The app side must not drop it for arriving early.
        s->success(EncodableMap {{"type", "status"}, {"data", "STOPPED"}});
        return std::nullopt;
    });
    Recorder recorder;
    EventChannel app(link.appSide(), "test/status");
    app.listen({}, recorder.listener());

    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1; }));
    EXPECT_EQ(recorder.events[0], EncodableValue(EncodableMap {{"type", "status"}, {"data", "STOPPED"}}));
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(EventChannelTest, EventsFromDetachedThreadsErrorsAndEndOfStream)
{
    serve();
    Recorder recorder;
    EventChannel app(link.appSide(), "test/status");
    app.listen({}, recorder.listener());
    ASSERT_TRUE(waitUntil([&] { return listens == 1; }));

    // Each thread is joined before the next one starts, which fixes the order of the event and the
    // error. The lambda copies the shared pointer, so it does not touch the fixture's member.
    std::thread([s = sink] { s->success("STARTING"); }).join();
    std::thread([s = sink] { s->error("CORE", "lost the core"); }).join();
    ASSERT_TRUE(waitUntil([&] { return recorder.errors.size() == 1; }));
    sink->endOfStream();
    sink->success("after the end");
    ASSERT_TRUE(waitUntil([&] { return recorder.done == 1; }));
    // Time for "after the end" to arrive if the sink had let it through; the exact comparison of
    // events below would then fail.
    testing_support::spin(std::chrono::milliseconds(30));

    EXPECT_EQ(recorder.events, std::vector<EncodableValue> {"STARTING"});
    EXPECT_EQ(recorder.errors[0].code, "CORE");
    EXPECT_EQ(recorder.errors[0].message, "lost the core");
    EXPECT_EQ(recorder.done, 1);
}

// Cancelling has two effects to check: the host's cancel handler runs, and the sink it was given
// goes inactive.
TEST_F(EventChannelTest, CancelStopsDeliveryAndReachesTheHost)
{
    serve();
    Recorder recorder;
    EventChannel app(link.appSide(), "test/status");
    app.listen({}, recorder.listener());
    ASSERT_TRUE(waitUntil([&] { return listens == 1; }));
    // The next listen overwrites sink, so the first one is kept here to be tried again later.
    auto oldSink = sink;

    app.cancel();
    ASSERT_TRUE(waitUntil([&] { return cancels == 1; }));
    EXPECT_FALSE(oldSink->isActive());
    oldSink->success("STOPPED");
    testing_support::spin(std::chrono::milliseconds(30));
    EXPECT_TRUE(recorder.events.empty());

    // Listening again gets a fresh stream; the cancelled sink stays dead.
    app.listen({}, recorder.listener());
    ASSERT_TRUE(waitUntil([&] { return listens == 2; }));
    // A listener is attached to the same channel name again, so only the old sink's own state can
    // keep "stale" from reaching it.
    oldSink->success("stale");
    sink->success("STARTED");
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1; }));
    testing_support::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(recorder.events, std::vector<EncodableValue> {"STARTED"});
}

// Both failures reach the listener's error callback: a refusal keeps the code chosen by the host,
// while a channel nobody serves gives not_implemented.
TEST_F(EventChannelTest, RefusedOrMissingListenerIsAnError)
{
    serve([](std::shared_ptr<EventSink>) { return StreamError {"NO_SERVICE", "not ready", {}}; });
    Recorder refused;
    EventChannel app(link.appSide(), "test/status");
    app.listen({}, refused.listener());
    ASSERT_TRUE(waitUntil([&] { return refused.errors.size() == 1; }));
    EXPECT_EQ(refused.errors[0].code, "NO_SERVICE");

    Recorder missing;
    EventChannel nobody(link.appSide(), "test/nobody");
    nobody.listen({}, missing.listener());
    ASSERT_TRUE(waitUntil([&] { return missing.errors.size() == 1; }));
    EXPECT_EQ(missing.errors[0].code, "not_implemented");
}

// Uses a link of its own, since the fixture's link lives until the test is over and could not be
// destroyed midway.
TEST_F(EventChannelTest, SinkOutlivingTheMessengerSendsNothing)
{
    auto ownLink = std::make_unique<MessengerLink>();
    std::shared_ptr<EventSink> kept;
    EventChannel ownHost(ownLink->platformSide(), "test/own");
    ownHost.setStreamHandler({[&](const EncodableValue&, std::shared_ptr<EventSink> s) -> std::optional<StreamError> {
                                  kept = s;
                                  return std::nullopt;
                              },
                                 {}},
        platform.runner());
    {
        Recorder recorder;
        EventChannel app(ownLink->appSide(), "test/own");
        app.listen({}, recorder.listener());
        ASSERT_TRUE(waitUntil([&] { return kept != nullptr; }));
    }
    // The handler is removed while the link still exists; after the reset, kept is the sink that
    // remains to be tried.
    ownHost.setStreamHandler({});
    ownLink.reset();
    std::thread([s = kept] { s->success("STOPPED"); }).join(); // must not crash
    SUCCEED();
}
