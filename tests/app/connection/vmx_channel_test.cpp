// The tunnel channel client against a scripted host: every call's fallback,
// the configuration's decoding, the cached rule-set folder, and the status
// stream with its capped re-subscription.

#include "connection/vmx_channel.h"

#include "core/config_text.h"
#include "fake_core_host.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace connection_testing;
using engine::EncodableMap;
using quorval::VmxChannel;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// A client and a scripted host sit on the two ends of one in-process link, so calls and events
// cross as real messages. Tests queue answers on the host, drive the client's coroutine to its end
// with run(), then compare the result with the calls the host recorded. Status events go the other
// way: a test pushes them into the host's sink and pumps until the client's signals arrive.
// Constructing the client already opens the status subscription, so a listen is under way before a
// test body begins.
class VmxChannelTest : public ::testing::Test {
protected:
    // Declared first so it is destroyed last: the host and the client are both built on its two
    // sides.
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<FakeCoreHost> host = std::make_unique<FakeCoreHost>(link.platformSide(), platform.runner());
    std::unique_ptr<VmxChannel> channel;

    void SetUp() override { channel = std::make_unique<VmxChannel>(&link.appSide(), std::chrono::milliseconds(5)); }
    void TearDown() override { channel.reset(); }

    // value() removes only the wrapper runTask adds. For a call that itself gives
    // std::optional<QString>, the caller still gets that optional, so comparing it with nullopt
    // tests the client's own answer.
    template <typename T> T run(QCoro::Task<T> task) { return runTask(std::move(task)).value(); }
};

// The lambdas capture this, so a recorder has to stay at one address: a copy would keep the old
// counts while new signals still landed in the original.
struct StatusRecorder {
    std::vector<QString> seen;
    int closed = 0;
    explicit StatusRecorder(VmxChannel& channel)
    {
        QObject::connect(&channel, &VmxChannel::statusChanged, [this](const QString& s) { seen.push_back(s); });
        QObject::connect(&channel, &VmxChannel::statusStreamClosed, [this] { ++closed; });
    }
};

// The one shape the client passes on: a map whose type is "status" and whose data is a string.
EncodableMap statusEvent(const char* status)
{
    return EncodableMap {{"type", "status"}, {"data", status}};
}

} // namespace

TEST_F(VmxChannelTest, EveryCallFallsBackToAPlainValue)
{
    // What the host may answer, and what each kind of answer gives.
    struct Reply {
        std::string name;
        std::optional<MethodResponse> response; // none: no handler for the method
    };
    // An int32 is neither the string nor the bool these calls expect, so a single value serves as
    // the wrong type for all nine methods.
    const std::vector<Reply> replies = {
        {"no handler", std::nullopt},
        {"error reply", failure("NO_SERVICE")},
        {"null reply", ok()},
        {"wrong type", ok(EncodableValue(std::int32_t {1}))},
    };
    for (const Reply& reply : replies) {
        SCOPED_TRACE(reply.name);
        // Each pass scripts all nine methods anew, so no answer from the previous kind of reply is
        // left over.
        for (const char* method : {"getVmxStatus", "checkVmxPermission", "requestVmxPermission", "startVmx", "stopVmx",
                 "selectOutbound", "getRuleSetDir", "getLogFilePath", "isUACEnabled"})
            host->answer(method, reply.response ? std::vector {*reply.response} : std::vector<MethodResponse> {});
        EXPECT_EQ(run(channel->getVmxStatus()), "STOPPED");
        EXPECT_FALSE(run(channel->checkVmxPermission()));
        EXPECT_FALSE(run(channel->requestVmxPermission()));
        // "e30=" decodes to "{}", which passes the client's own check. The false therefore comes
        // from the host's reply and not from a refused configuration.
        EXPECT_FALSE(run(channel->startVmx("e30=")));
        EXPECT_FALSE(run(channel->stopVmx()));
        EXPECT_FALSE(run(channel->selectOutbound("DomesticSplit", "Proxy")));
        EXPECT_EQ(run(channel->getRuleSetDir()), std::nullopt);
        EXPECT_EQ(run(channel->getLogFilePath()), std::nullopt);
        // A missing answer about User Account Control counts as on.
        EXPECT_TRUE(run(channel->isUACEnabled()));
    }
}

// Each scripted answer differs from that call's fallback, or a client that ignored the host would
// pass too. That is why isUACEnabled answers false here while the other flags answer true.
TEST_F(VmxChannelTest, AnswersOfTheRightTypeComeThrough)
{
    host->answer("getVmxStatus", {ok("STARTED")});
    host->answer("checkVmxPermission", {ok(true)});
    host->answer("requestVmxPermission", {ok(true)});
    host->answer("startVmx", {ok(true)});
    host->answer("stopVmx", {ok(true)});
    host->answer("getRuleSetDir", {ok("/home/u/.config/com.brenmoor.quorval/rules")});
    host->answer("getLogFilePath", {ok("/home/u/.config/com.brenmoor.quorval/debug.log")});
    host->answer("isUACEnabled", {ok(false)});
    EXPECT_EQ(run(channel->getVmxStatus()), "STARTED");
    EXPECT_TRUE(run(channel->checkVmxPermission()));
    EXPECT_TRUE(run(channel->requestVmxPermission()));
    EXPECT_TRUE(run(channel->startVmx("e30=")));
    EXPECT_TRUE(run(channel->stopVmx()));
    EXPECT_EQ(run(channel->getRuleSetDir()), "/home/u/.config/com.brenmoor.quorval/rules");
    EXPECT_EQ(run(channel->getLogFilePath()), "/home/u/.config/com.brenmoor.quorval/debug.log");
    EXPECT_FALSE(run(channel->isUACEnabled()));
}

TEST_F(VmxChannelTest, StartSendsTheDecodedConfigurationText)
{
    host->answer("startVmx", {ok(true)});
    // The ü takes two bytes in UTF-8. The host must get exactly these bytes as "config", as plain
    // JSON text and no longer as base64.
    const QByteArray json = R"({"outbounds":[{"tag":"Proxy","name":"Zürich"}]})";
    EXPECT_TRUE(run(channel->startVmx(QString::fromLatin1(json.toBase64()))));
    const auto calls = host->received();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "startVmx");
    EXPECT_EQ(calls[0].arguments, EncodableValue(EncodableMap {{"config", EncodableValue(json.toStdString())}}));
}

TEST_F(VmxChannelTest, AConfigurationThatDoesNotDecodeIsRefusedWithoutACall)
{
    // The host would say true, so a false below can only be the client's own refusal. The empty
    // call list at the end confirms that nothing was sent.
    host->answer("startVmx", {ok(true)});
    // Four of these are well-formed base64 whose bytes are not UTF-8, so they get past the first
    // check and must fail the second. For example, ED A0 80 would be U+D800, and C0 AF is a
    // two-byte spelling of "/".
    const std::vector<QString> refused = {
        "not base64!",
        "e3=0", // padding in the middle
        QString::fromLatin1(QByteArray("\xff\xfe{}").toBase64()), // not UTF-8
        QString::fromLatin1(QByteArray("{\"a\":\"\xc3\"}").toBase64()), // a cut sequence
        QString::fromLatin1(QByteArray("\xed\xa0\x80").toBase64()), // an encoded surrogate
        QString::fromLatin1(QByteArray("\xc0\xaf").toBase64()), // an overlong form
        QStringLiteral("e30=\u00e9"), // outside ASCII
    };
    for (const QString& text : refused) {
        EXPECT_FALSE(run(channel->startVmx(text))) << text.toStdString();
        EXPECT_FALSE(VmxChannel::decodeConfig(text)) << text.toStdString();
    }
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(VmxChannelTest, StartReadsBase64AsStrictlyAsTheConfigurationBuild)
{
    // A text the build cannot read goes out without its zone, route mode
    // and local rule sets; the channel must not start the tunnel with it.
    struct Case {
        const char* name;
        QString text;
        std::string json; // empty: refused
    };
    // The refused texts are mostly small changes to readable ones: "eyJhIjoxfQ==" is {"a":1}, and
    // with one or both padding characters gone it must fail. A lenient decoder would accept
    // several of them.
    const Case cases[] = {
        {"one padding character", "e30=", "{}"},
        {"two padding characters", "eyJhIjoxfQ==", R"({"a":1})"},
        {"no padding needed", "eyJ0YWciOiJKUCJ9", R"({"tag":"JP"})"},
        {"plus and slash", "eyJrIjoifn5+PyJ9", R"({"k":"~~~?"})"},
        {"unpadded, one short", "e30", ""},
        {"unpadded, two short", "eyJhIjoxfQ", ""},
        {"half the padding", "eyJhIjoxfQ=", ""},
        {"too much padding", "e30==", ""},
        {"url-safe alphabet", "eyJrIjoifn5-PyJ9", ""},
        {"two texts joined", "e30=e30=", ""},
        {"line break at the end", "e30=\n", ""},
        {"line break inside", "eyJhIjox\nfQ==", ""},
        {"leading space", " e30=", ""},
    };
    host->answer("startVmx", {ok(true)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool readable = !c.json.empty();
        // The same text goes through the configuration build's decoder and the channel's, so a
        // change in strictness on one side alone fails here.
        const quorval::DecodedConfig built = quorval::decodeConfigText(c.text);
        EXPECT_EQ(built.config.has_value(), readable) << built.error;
        if (!readable) {
            EXPECT_EQ(built.error, "configuration is not base64");
        }
        EXPECT_EQ(VmxChannel::decodeConfig(c.text), readable ? std::optional(c.json) : std::nullopt);

        // The host's record grows across the cases, so each case checks the difference: one more
        // call for a readable text, none for a refused one.
        const std::size_t before = host->received().size();
        EXPECT_EQ(run(channel->startVmx(c.text)), readable);
        const auto calls = host->received();
        ASSERT_EQ(calls.size(), before + (readable ? 1 : 0));
        if (readable) {
            EXPECT_EQ(calls.back().arguments, EncodableValue(EncodableMap {{"config", EncodableValue(c.json)}}));
        }
    }
}

TEST_F(VmxChannelTest, SelectOutboundSendsBothTagsAndTheHostsRefusalIsFalse)
{
    // No answer is scripted for this method, so the false rests on the host's default; the call is
    // recorded all the same.
    EXPECT_FALSE(run(channel->selectOutbound("DomesticSplit", "direct-out")));
    const auto calls = host->received();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments,
        EncodableValue(EncodableMap {{"groupTag", "DomesticSplit"}, {"outboundTag", "direct-out"}}));
}

TEST_F(VmxChannelTest, TheRuleSetFolderIsAskedOnceEvenWhenTheAnswerWasEmpty)
{
    // The second answer is bait. If the client asked again after the failure it would get
    // "/rules"; instead nullopt is remembered like any other result.
    host->answer("getRuleSetDir", {failure("NO_FOLDER"), ok("/rules")});
    EXPECT_EQ(run(channel->cachedRuleSetDir()), std::nullopt);
    EXPECT_EQ(run(channel->cachedRuleSetDir()), std::nullopt);
    EXPECT_EQ(host->calls(), std::vector<std::string> {"getRuleSetDir"});
}

TEST_F(VmxChannelTest, TheRememberedRuleSetFolderStaysForEveryLaterCaller)
{
    host->answer("getRuleSetDir", {ok("/rules")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run(channel->cachedRuleSetDir()), "/rules") << i;
    // The same folder three times would not prove that it was remembered; the single recorded call
    // does.
    EXPECT_EQ(host->calls(), std::vector<std::string> {"getRuleSetDir"});
}

TEST_F(VmxChannelTest, OverlappingFirstAsksAllReachTheHostAndTheLastAnswerStays)
{
    host->answer("getRuleSetDir", {ok("/first"), ok("/second")});
    // Both tasks start before either answer has been taken in, so neither finds a remembered
    // folder and both ask. Each returns its own answer, and "/second", arriving later, replaces
    // "/first" for the third call.
    auto a = channel->cachedRuleSetDir();
    auto b = channel->cachedRuleSetDir();
    EXPECT_EQ(run(std::move(a)), "/first");
    EXPECT_EQ(run(std::move(b)), "/second");
    EXPECT_EQ(run(channel->cachedRuleSetDir()), "/second");
    EXPECT_EQ(host->calls().size(), 2u);
}

TEST_F(VmxChannelTest, StatusEventsReachEveryListenerThatIsThere)
{
    StatusRecorder first(*channel);
    // The listen count alone is not enough, since the test needs the sink itself to push events.
    ASSERT_TRUE(waitUntil([&] { return host->listens() == 1 && host->sink(); }));
    auto sink = host->sink();
    sink->success(statusEvent("STARTING"));
    // Three events to be dropped: another type, data that is not a string, and a value that is not
    // a map. Any that slipped through would show up in the exact list compared at the end.
    sink->success(EncodableMap {{"type", "log"}, {"data", "STARTED"}});
    sink->success(EncodableMap {{"type", "status"}, {"data", std::int32_t {3}}});
    sink->success("STARTED");
    ASSERT_TRUE(waitUntil([&] { return first.seen.size() == 1; }));

    // Joins late: no replay of what came before.
    StatusRecorder second(*channel);
    sink->success(statusEvent("STARTED"));
    ASSERT_TRUE(waitUntil([&] { return second.seen.size() == 1; }));
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(first.seen, (std::vector<QString> {"STARTING", "STARTED"}));
    EXPECT_EQ(second.seen, (std::vector<QString> {"STARTED"}));
}

TEST_F(VmxChannelTest, AHostErrorResubscribesAtMostTenTimes)
{
    StatusRecorder recorder(*channel);
    ASSERT_TRUE(waitUntil([&] { return host->listens() == 1; }));
    for (int attempt = 1; attempt <= VmxChannel::kMaxResubscriptions; ++attempt) {
        // Each new subscription brings a new sink, so it is fetched afresh and must be active
        // before the next error is sent.
        ASSERT_TRUE(waitUntil([&] { return host->sink() && host->sink()->isActive(); }));
        host->sink()->error("CORE_LOST", "lost");
        // The set-up's listen is the first, so attempt 1 brings the count to 2 and attempt 10 to
        // 11.
        ASSERT_TRUE(waitUntil([&] { return host->listens() == attempt + 1; })) << attempt;
        EXPECT_EQ(channel->subscriptionAttempt(), attempt);
    }
    // One cancel for each re-subscription: the old subscription is given up when a new one is
    // made.
    EXPECT_EQ(host->cancels(), VmxChannel::kMaxResubscriptions);

    // The eleventh error leaves the subscription as it is, and working.
    ASSERT_TRUE(waitUntil([&] { return host->sink() && host->sink()->isActive(); }));
    host->sink()->error("CORE_LOST", "lost");
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted re-subscription time to appear.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(host->listens(), VmxChannel::kMaxResubscriptions + 1);
    EXPECT_EQ(host->cancels(), VmxChannel::kMaxResubscriptions);
    host->sink()->success(statusEvent("STOPPED"));
    ASSERT_TRUE(waitUntil([&] { return recorder.seen.size() == 1; }));
    EXPECT_EQ(recorder.seen[0], "STOPPED");
}

TEST_F(VmxChannelTest, AListenTheHostRefusesIsRetriedUpToTheCap)
{
    // The first subscription, from the set-up, is in before the host turns.
    ASSERT_TRUE(waitUntil([&] { return host->listens() == 1; }));
    // The old client goes first, so that the new one's very first listen already meets the
    // refusal.
    channel.reset();
    host->refuseListen(true);
    channel = std::make_unique<VmxChannel>(&link.appSide(), std::chrono::milliseconds(1));
    // One listen from the set-up, one from the new client and its ten retries: 12. Refused listens
    // count too, and the new client starts its own count at zero.
    const int expected = 1 + VmxChannel::kMaxResubscriptions + 1;
    ASSERT_TRUE(waitUntil([&] { return host->listens() == expected; }));
    testing_support::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(host->listens(), expected);
    EXPECT_EQ(channel->subscriptionAttempt(), VmxChannel::kMaxResubscriptions);
}

TEST_F(VmxChannelTest, AMissingStreamHandlerIsNotRetried)
{
    // A host without the status channel.
    host.reset();
    channel = std::make_unique<VmxChannel>(&link.appSide(), std::chrono::milliseconds(5));
    testing_support::spin(std::chrono::milliseconds(50));
    // A refusing host costs ten retries, but with nobody on the channel even the first is not
    // spent.
    EXPECT_EQ(channel->subscriptionAttempt(), 0);
}

TEST_F(VmxChannelTest, AfterCloseEventsReachNobody)
{
    StatusRecorder recorder(*channel);
    ASSERT_TRUE(waitUntil([&] { return host->sink() != nullptr; }));
    channel->close();
    // A second close does nothing more: the closed signal is counted once.
    channel->close();
    EXPECT_EQ(recorder.closed, 1);
    host->sink()->success(statusEvent("STARTED"));
    testing_support::spin(std::chrono::milliseconds(30));
    EXPECT_TRUE(recorder.seen.empty());
    // Calls still work.
    host->answer("getVmxStatus", {ok("STOPPING")});
    // Closing ends the status stream only; method calls still go to the host.
    EXPECT_EQ(run(channel->getVmxStatus()), "STOPPING");
}

TEST_F(VmxChannelTest, WithoutAMessengerEveryCallAnswersItsFallback)
{
    VmxChannel detached(nullptr);
    EXPECT_EQ(run(detached.getVmxStatus()), "STOPPED");
    EXPECT_FALSE(run(detached.checkVmxPermission()));
    EXPECT_TRUE(run(detached.isUACEnabled()));
    EXPECT_EQ(run(detached.cachedRuleSetDir()), std::nullopt);
    // Detaching later must act like never having a messenger: the host has "STARTED" ready, yet
    // the call gives the fallback.
    channel->detachFromMessenger();
    host->answer("getVmxStatus", {ok("STARTED")});
    EXPECT_EQ(run(channel->getVmxStatus()), "STOPPED");
}
