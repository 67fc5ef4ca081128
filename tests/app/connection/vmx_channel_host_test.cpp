// The tunnel channel client against the real host plug-in and the stand-in
// core: a connect and a disconnect as the app makes them, and the host's
// folders where the app's own folder rule expects them.

#include "connection/vmx_channel.h"
#include "core/app_folders.h"

#include "tunnel_channel_plugin.h"

#include "channels/platform_thread.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using quorval::VmxChannel;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The host keeps its log file and rule sets under the roaming folder; the
// test gives it one of its own before anything reads the variable.
struct RoamingFolder {
    QTemporaryDir dir;
    RoamingFolder()
    {
        ::setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
        ::unsetenv("TARNOX_STANDIN_FAULT");
    }
};
RoamingFolder& roaming()
{
    static RoamingFolder folder;
    return folder;
}
const bool roamingSetEarly = (roaming(), true);

// A local inbound on a free port and a proxy with a credential in it.
const QByteArray kConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["JP"]},)"
      R"({"type":"vless","tag":"JP","uuid":"s3cret-credential-7f1c"},{"type":"direct","tag":"direct-out"}],)"
      R"("route":{"final":"Proxy"}})";

class VmxChannelHostTest : public ::testing::Test {
protected:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<TunnelChannelPlugin> plugin = std::make_unique<TunnelChannelPlugin>();
    std::unique_ptr<VmxChannel> channel;
    std::vector<QString> statuses;

    void SetUp() override
    {
        ASSERT_TRUE(roamingSetEarly);
        plugin->RegisterChannels(link.platformSide(), platform.runner());
        channel = std::make_unique<VmxChannel>(&link.appSide());
        QObject::connect(
            channel.get(), &VmxChannel::statusChanged, [this](const QString& s) { statuses.push_back(s); });
    }
    void TearDown() override
    {
        channel.reset();
        plugin->Shutdown();
        plugin.reset();
    }

    template <typename T> T run(QCoro::Task<T> task)
    {
        return runTask(std::move(task), std::chrono::seconds(15)).value();
    }
};

} // namespace

TEST_F(VmxChannelHostTest, ConnectAndDisconnectThroughTheHost)
{
    ASSERT_TRUE(waitUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses.front(), "STOPPED");
    EXPECT_EQ(run(channel->getVmxStatus()), "STOPPED");

    ASSERT_TRUE(run(channel->startVmx(QString::fromLatin1(kConfig.toBase64()))));
    ASSERT_TRUE(waitUntil([&] { return run(channel->getVmxStatus()) == "STARTED"; }));
    ASSERT_TRUE(waitUntil([&] { return std::count(statuses.begin(), statuses.end(), "STARTED") == 1; }));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "STARTING"), 1);

    // This host does not switch outbounds while running.
    EXPECT_FALSE(run(channel->selectOutbound("DomesticSplit", "Proxy")));

    ASSERT_TRUE(run(channel->stopVmx()));
    ASSERT_TRUE(waitUntil([&] { return statuses.back() == "STOPPED"; }));
    EXPECT_EQ(run(channel->getVmxStatus()), "STOPPED");
}

TEST_F(VmxChannelHostTest, ARefusedConfigurationNeverReachesTheHost)
{
    ASSERT_TRUE(waitUntil([&] { return !statuses.empty(); }));
    EXPECT_FALSE(run(channel->startVmx(QStringLiteral("not base64!"))));
    // Valid base64 of text the core refuses: the host's error is false too.
    EXPECT_FALSE(run(channel->startVmx(QString::fromLatin1(QByteArray("[1,2]").toBase64()))));
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(run(channel->getVmxStatus()), "STOPPED");
}

TEST_F(VmxChannelHostTest, TheHostsFoldersAreWhereTheAppLooks)
{
    const std::optional<QString> log = run(channel->getLogFilePath());
    const std::optional<QString> rules = run(channel->cachedRuleSetDir());
    ASSERT_TRUE(log && rules);
    const QDir base(quorval::appBaseFolder());
    EXPECT_EQ(QDir::cleanPath(*log), QDir::cleanPath(base.filePath("debug.log")));
    EXPECT_EQ(QDir::cleanPath(*rules), QDir::cleanPath(base.filePath("rules")));
    EXPECT_TRUE(base.path().startsWith(roaming().dir.path()));
}
