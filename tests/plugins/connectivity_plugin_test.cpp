// Network connectivity: the kinds read from the interfaces, the check and
// the stream of changes.

#include "channels/event_channel.h"
#include "plugin_test_fixture.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/platform_plugins.h"

using namespace engine;
using namespace engine::plugins;
using plugin_tests::PluginTest;
using testing_support::waitUntil;
using Flag = QNetworkInterface::InterfaceFlag;
using Kinds = std::vector<std::string>;

namespace {

// An interface counts only with both flags set; the table below has a row with each one missing.
const QNetworkInterface::InterfaceFlags kUp = {Flag::IsUp, Flag::IsRunning};

// The defaults describe a usable interface, so a row spells out only what makes it different.
NetworkInterfaceInfo iface(const char* name, QNetworkInterface::InterfaceType type,
    QNetworkInterface::InterfaceFlags flags = kUp, QList<QHostAddress> addresses = {QHostAddress("192.168.1.5")})
{
    return {QString::fromLatin1(name), type, flags, std::move(addresses)};
}

// Builds the reply in the form the channel carries, so whole values can be compared, including the
// order of the kinds.
EncodableValue listOf(const Kinds& kinds)
{
    EncodableList list;
    for (const auto& kind : kinds)
        list.emplace_back(kind);
    return list;
}

} // namespace

TEST(InterfaceKinds, MapsEachInterface)
{
    using Type = QNetworkInterface::InterfaceType;
    struct Case {
        NetworkInterfaceInfo info;
        std::optional<std::string> kind;
    };
    // Names can outrank the reported type: wlan0 is typed Ethernet but counts as wifi, and TUN1
    // matches regardless of case. No kind results for an interface that is down, not running,
    // flagged as loopback or without a usable address; eth3 has only link-local addresses, which
    // do not count.
    const std::vector<Case> cases = {
        {iface("eth0", Type::Ethernet), "ethernet"},
        {iface("enp3s0", Type::Ethernet, kUp, {QHostAddress("2001:db8::5")}), "ethernet"},
        {iface("wlan0", Type::Ethernet), "wifi"},
        {iface("wlp2s0", Type::Ethernet), "wifi"},
        {iface("Wi-Fi", Type::Wifi), "wifi"},
        {iface("tun0", Type::Unknown), "vpn"},
        {iface("TUN1", Type::Virtual), "vpn"},
        {iface("wg0", Type::Unknown), "vpn"},
        {iface("utun3", Type::Unknown), "vpn"},
        {iface("ppp0", Type::Ppp), "vpn"},
        {iface("dialup", Type::Ppp), "vpn"},
        {iface("rmnet0", Type::Phonet), "mobile"},
        {iface("wimax0", Type::Ieee80216), "mobile"},
        {iface("veth1", Type::Virtual), "other"},
        {iface("can0", Type::CanBus), "other"},
        {iface("lo", Type::Loopback, {Flag::IsUp, Flag::IsRunning, Flag::IsLoopBack}, {QHostAddress("127.0.0.1")}),
            std::nullopt},
        {iface("lo0", Type::Ethernet, {Flag::IsUp, Flag::IsRunning, Flag::IsLoopBack}), std::nullopt},
        {iface("eth1", Type::Ethernet, {Flag::IsUp}), std::nullopt},
        {iface("eth2", Type::Ethernet, {Flag::IsRunning}), std::nullopt},
        {iface("tun9", Type::Unknown, {}), std::nullopt},
        {iface("eth3", Type::Ethernet, kUp, {QHostAddress("fe80::1"), QHostAddress("169.254.3.4")}), std::nullopt},
        {iface("eth4", Type::Ethernet, kUp, {}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interfaceKind(c.info), c.kind) << c.info.name.toStdString();
}

TEST(InterfaceKinds, ListsEachKindOnceOrNone)
{
    using Type = QNetworkInterface::InterfaceType;
    // The list is never empty: with no usable interface it holds the single entry "none".
    EXPECT_EQ(connectivityKinds({}), Kinds {"none"});
    EXPECT_EQ(connectivityKinds({iface("lo", Type::Loopback), iface("eth1", Type::Ethernet, {})}), Kinds {"none"});
    // Kinds keep the order in which they first appear. The loopback is skipped, wlan0, tun0 and
    // eth0 give wifi, vpn and ethernet, and wlan1 and wg0 add nothing because their kinds are
    // already listed.
    EXPECT_EQ(
        connectivityKinds({iface("lo", Type::Loopback), iface("wlan0", Type::Ethernet), iface("tun0", Type::Unknown),
            iface("eth0", Type::Ethernet), iface("wlan1", Type::Wifi), iface("wg0", Type::Unknown)}),
        (Kinds {"wifi", "vpn", "ethernet"}));
}

namespace {

// Runs the plug-in on a list of interfaces that the test edits, so the results do not depend on
// the machine's real network.
class ConnectivityTest : public PluginTest {
protected:
    // Read on the GUI thread, which is the test's.
    std::vector<NetworkInterfaceInfo> interfaces = {iface("eth0", QNetworkInterface::Ethernet)};

    std::vector<EncodableValue> events;
    std::vector<StreamError> errors;

    void SetUp() override
    {
        ConnectivityMonitor::Options options;
        // Reads the member anew on each call, so a test changes the network simply by editing the
        // list.
        options.source = [this] { return interfaces; };
        // Short enough for a change to be noticed within a few milliseconds of spinning.
        options.pollInterval = std::chrono::milliseconds(5);
        // Leaves polling of the source as the way changes are noticed, without signals from the
        // real system.
        options.useNetworkInformation = false;
        RegisterConnectivityPlugin(*registrar, std::move(options));
    }

    StreamListener recorder()
    {
        return {[this](const EncodableValue& e) { events.push_back(e); },
            [this](const StreamError& e) { errors.push_back(e); }, [] {}};
    }
};

} // namespace

TEST_F(ConnectivityTest, CheckAnswersTheKindsNow)
{
    EXPECT_EQ(call(connectivity::kMethodChannel, connectivity::kCheck), MethodResponse::success(listOf({"ethernet"})));
    // The check reads the interfaces at the time of the call, with no listener needed, and the
    // order of the answer follows the list.
    interfaces = {iface("tun0", QNetworkInterface::Unknown), iface("wlan0", QNetworkInterface::Ethernet)};
    EXPECT_EQ(
        call(connectivity::kMethodChannel, connectivity::kCheck), MethodResponse::success(listOf({"vpn", "wifi"})));
    interfaces.clear();
    EXPECT_EQ(call(connectivity::kMethodChannel, connectivity::kCheck), MethodResponse::success(listOf({"none"})));
    // The plug-in answers to its own constant for the check; this similar name is not an alias.
    EXPECT_TRUE(call(connectivity::kMethodChannel, "checkConnectivity").isNotImplemented());
}

TEST_F(ConnectivityTest, StreamSendsTheListOnListenAndAtEachChangeOnly)
{
    EventChannel app(link.appSide(), connectivity::kEventChannel);
    app.listen({}, recorder());
    // The first event comes from listening itself, before anything has changed.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events[0], listOf({"ethernet"}));

    interfaces.push_back(iface("wg0", QNetworkInterface::Unknown));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events[1], listOf({"ethernet", "vpn"}));

    // A new interface of a kind already listed changes nothing.
    interfaces.push_back(iface("eth1", QNetworkInterface::Ethernet));
    // 60 ms is room for about twelve polls at 5 ms, so a repeated event would have shown up by
    // now.
    testing_support::spin(std::chrono::milliseconds(60));
    EXPECT_EQ(events.size(), 2u);

    interfaces.clear();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events[2], listOf({"none"}));

    // After a cancel nothing more comes; listening again starts from now.
    app.cancel();
    // Gives the cancel time to reach the plug-in before the list changes; otherwise the change
    // could still be sent.
    testing_support::spin(std::chrono::milliseconds(30));
    interfaces = {iface("wlan0", QNetworkInterface::Ethernet)};
    testing_support::spin(std::chrono::milliseconds(60));
    EXPECT_EQ(events.size(), 3u);

    app.listen({}, recorder());
    // The new listener gets the present state, wifi, as its first event. The change made while
    // nobody listened is not sent separately, so the count rises by one.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events[3], listOf({"wifi"}));
    EXPECT_TRUE(errors.empty());
}
