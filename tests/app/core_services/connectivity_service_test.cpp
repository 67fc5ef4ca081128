// The connectivity service against a host end that the test plays.

#include "core/services/connectivity_service.h"

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "plugins/platform_plugins.h"
#include "support/test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using engine::EncodableList;
using engine::EncodableValue;
using quorval::ConnectivityService;

// Checks the connectivity service over a two-ended messenger link whose platform side the fixture
// plays. A one-off check goes through the method channel and is answered from `checkAnswer`;
// changes go through the event channel, whose sink the fixture keeps once the service listens, so
// that `send` can push events into it. The string lists built here serve as payload for both.
// Tests wait for signals after a send instead of expecting them at once.
EncodableValue kinds(std::initializer_list<const char*> names)
{
    EncodableList list;
    for (const char* name : names)
        list.emplace_back(std::string(name));
    return list;
}

class ConnectivityServiceTest : public ::testing::Test {
protected:
    ConnectivityServiceTest()
    {
        namespace c = engine::plugins::connectivity;
        methods.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
            if (call.method != c::kCheck) {
                result.notImplemented();
                return;
            }
            // The answer is read at call time, so a test can change `checkAnswer` after the
            // service has been made.
            result.respond(checkAnswer);
        });
        engine::StreamHandler handler;
        // A stored sink is the sign that the service has subscribed; returning nullopt accepts the
        // subscription without an error.
        handler.onListen = [this](const EncodableValue&,
                               std::shared_ptr<engine::EventSink> s) -> std::optional<engine::StreamError> {
            sink = std::move(s);
            return std::nullopt;
        };
        handler.onCancel = [](const EncodableValue&) -> std::optional<engine::StreamError> { return std::nullopt; };
        events.setStreamHandler(std::move(handler));
    }

    void TearDown() override
    {
        // Before the link goes: closing the stream sends its cancel over it.
        service.reset();
    }

    ConnectivityService& makeService()
    {
        service = std::make_unique<ConnectivityService>(&link.appSide());
        return *service;
    }

    void send(const EncodableValue& event)
    {
        // The subscription has to reach the platform side first, since until then there is no sink
        // to call. On a timeout the assertion leaves only this helper, and the calling test runs
        // on.
        ASSERT_TRUE(testing_support::waitUntil([this] { return sink != nullptr; }));
        sink->success(event);
    }

    // The channels are built on this link's platform side, so it is declared before them; members
    // are destroyed in reverse order, which keeps the link alive until both channels are gone.
    engine::MessengerLink link;
    engine::MethodChannel methods {link.platformSide(), engine::plugins::connectivity::kMethodChannel};
    engine::EventChannel events {link.platformSide(), engine::plugins::connectivity::kEventChannel};
    std::shared_ptr<engine::EventSink> sink;
    engine::MethodResponse checkAnswer = engine::MethodResponse::success(kinds({"wifi"}));
    std::unique_ptr<ConnectivityService> service;
};

TEST(ConnectivityOnlineRuleTest, OnlyNoneOrNothingIsOffline)
{
    // The rule names what is offline, not what is online, so a lone "vpn" or the vague "other"
    // still counts as online.
    const struct {
        QStringList kinds;
        bool online;
    } cases[] = {
        {{}, false},
        {{"none"}, false},
        {{"wifi"}, true},
        {{"ethernet", "vpn"}, true},
        {{"vpn"}, true},
        {{"other"}, true},
        {{"mobile"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectivityService::isOnline(c.kinds), c.online) << c.kinds.join(',').toStdString();
}

TEST_F(ConnectivityServiceTest, CheckAnswersTheHostsKinds)
{
    ConnectivityService& service = makeService();
    checkAnswer = engine::MethodResponse::success(kinds({"ethernet", "vpn"}));
    const auto answer = testing_support::runTask(service.checkConnectivity());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (QStringList {"ethernet", "vpn"}));
}

TEST_F(ConnectivityServiceTest, CheckFailsOnAnErrorOrAStrangeAnswer)
{
    ConnectivityService& service = makeService();
    // Four ways to fail: an error from the host, a method the host doesn't know, a bare string
    // where a list is expected, and a list whose element is a number instead of a string.
    for (const auto& answer : {engine::MethodResponse::error("BROKEN"), engine::MethodResponse::notImplemented(),
             engine::MethodResponse::success(EncodableValue(std::string("wifi"))),
             engine::MethodResponse::success(EncodableList {EncodableValue(int32_t(1))})}) {
        checkAnswer = answer;
        const auto result = testing_support::runTask(service.checkConnectivity());
        // There are two layers here: the outer value says that the task finished, the inner one
        // holds the kinds and must be empty. A failed check therefore still completes and doesn't
        // leave its caller waiting.
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->has_value());
    }
}

TEST_F(ConnectivityServiceTest, WithoutMessengerTheCheckFailsAndNothingStreams)
{
    ConnectivityService service(nullptr);
    const auto result = testing_support::runTask(service.checkConnectivity());
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    // Without a messenger no kinds can come in, and the service must then read as offline.
    EXPECT_FALSE(service.isOnline());
}

TEST_F(ConnectivityServiceTest, ChangeStreamSuppressesRepeats)
{
    ConnectivityService& service = makeService();
    QSignalSpy changes(&service, &ConnectivityService::connectivityChanged);
    send(kinds({"wifi"}));
    send(kinds({"wifi"}));
    send(kinds({"wifi", "vpn"}));
    // The same kinds in another order are a change.
    send(kinds({"vpn", "wifi"}));
    send(kinds({"vpn", "wifi"}));
    send(kinds({"none"}));
    // Six events make four signals, because the second "wifi" and the second "vpn, wifi" each
    // equal the list just before them.
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes.size() >= 4; }));
    // The wait above ends as soon as the fourth signal is in; this pause gives a surplus fifth one
    // time to show up before the exact count is checked.
    testing_support::spin(std::chrono::milliseconds(20));
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.at(0).at(0).toStringList(), (QStringList {"wifi"}));
    EXPECT_EQ(changes.at(1).at(0).toStringList(), (QStringList {"wifi", "vpn"}));
    EXPECT_EQ(changes.at(2).at(0).toStringList(), (QStringList {"vpn", "wifi"}));
    EXPECT_EQ(changes.at(3).at(0).toStringList(), (QStringList {"none"}));
    EXPECT_EQ(service.currentKinds(), (QStringList {"none"}));
    EXPECT_FALSE(service.isOnline());
}

TEST_F(ConnectivityServiceTest, StreamErrorsAndBadEventsLeaveTheKinds)
{
    ConnectivityService& service = makeService();
    QSignalSpy changes(&service, &ConnectivityService::connectivityChanged);
    QSignalSpy errors(&service, &ConnectivityService::connectivityError);
    send(kinds({"ethernet"}));
    // The good event has to be settled first, so that the count of 1 is a firm baseline for the
    // bad ones.
    ASSERT_TRUE(testing_support::waitUntil([&] { return changes.size() == 1; }));
    sink->error("MONITOR_FAILED", std::string("gone"));
    sink->success(EncodableValue(std::string("ethernet")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return errors.size() == 1; }));
    // The wait covers only the error. The bare string was sent after it, so the loop runs a little
    // longer to let that event arrive before the changes are counted.
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(errors.at(0).at(0).toString(), "MONITOR_FAILED");
    EXPECT_EQ(changes.size(), 1);
    // An error on the stream doesn't clear what was known: the last good kinds stay, and with them
    // the online state.
    EXPECT_EQ(service.currentKinds(), (QStringList {"ethernet"}));
    EXPECT_TRUE(service.isOnline());
}

} // namespace
