// The tunnel provider through the real host plug-in and the stand-in core:
// the permission flow, a start, the status events, the tail of the host's
// own log file, an export and a stop, as the dashboard drives them.

#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"

#include "elevation.h"
#include "tunnel_channel_plugin.h"

#include "channels/platform_thread.h"
#include "support/test_support.h"
#include "ui/messenger/messenger_host.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using quorval::VmxChannel;
using quorval::VmxProvider;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// The host keeps its log file under the roaming folder; the test gives it
// one of its own before anything reads the variable.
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

const QByteArray kConfig
    = R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":0}],)"
      R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["JP"]},)"
      R"({"type":"vless","tag":"JP","uuid":"s3cret-credential-7f1c"},{"type":"direct","tag":"direct-out"}],)"
      R"("route":{"final":"Proxy"}})";

bool hasLine(const QStringList& lines, const QString& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); });
}

class VmxProviderHostTest : public ::testing::Test {
protected:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<TunnelChannelPlugin> plugin = std::make_unique<TunnelChannelPlugin>();
    std::unique_ptr<VmxChannel> channel;
    std::unique_ptr<VmxProvider> provider;
    std::vector<QString> statuses;
    quorval::MessengerHost messenger;
    QQuickItem view;
    std::vector<QString> snackBars;

    void SetUp() override
    {
        ASSERT_TRUE(roamingSetEarly);
        // Not an administrator, with User Account Control off: the request
        // is granted at once, as the host answers it on such a machine.
        ElevationPlatform elevation = DefaultElevationPlatform();
        elevation.isAdministrator = [] { return false; };
        elevation.isUacEnabled = [] { return false; };
        SetElevationPlatformForTesting(elevation);
        ResetElevationCachesForTesting();

        messenger.setRoot(true);
        QObject::connect(&messenger, &quorval::MessengerHost::snackBarChanged, [this] {
            if (messenger.snackBarShown())
                snackBars.push_back(messenger.snackBar().message);
        });
        plugin->RegisterChannels(link.platformSide(), platform.runner());
        channel = std::make_unique<VmxChannel>(&link.appSide());
        VmxProvider::Options options;
        options.refreshRuleSets = [] {};
        provider = std::make_unique<VmxProvider>(*channel, std::move(options));
        QObject::connect(provider.get(), &VmxProvider::changed, [this] {
            if (statuses.empty() || statuses.back() != provider->status())
                statuses.push_back(provider->status());
        });
    }
    void TearDown() override
    {
        provider.reset();
        channel.reset();
        plugin->Shutdown();
        plugin.reset();
        SetElevationPlatformForTesting(DefaultElevationPlatform());
        ResetElevationCachesForTesting();
    }
};

} // namespace

TEST_F(VmxProviderHostTest, ConnectTailTheLogExportAndDisconnect)
{
    // The host names its own log file, which the provider then tails.
    ASSERT_TRUE(waitUntil([&] { return provider->serviceLog().logFile().has_value(); }));
    const QString logFile = *provider->serviceLog().logFile();
    EXPECT_TRUE(logFile.startsWith(roaming().dir.path()));
    EXPECT_TRUE(logFile.endsWith("debug.log"));

    ASSERT_TRUE(runTask(provider->toggleVmx(&view, QString::fromLatin1(kConfig.toBase64())), std::chrono::seconds(15)));
    ASSERT_TRUE(waitUntil([&] { return std::count(statuses.begin(), statuses.end(), "STARTED") > 0; }));
    // The two events may cross on their way; a poll settles the order.
    ASSERT_TRUE(runTask(provider->refreshStatus()));
    EXPECT_EQ(provider->status(), "STARTED");
    EXPECT_FALSE(provider->isLoading());
    EXPECT_TRUE(provider->startedAt());
    EXPECT_TRUE(snackBars.empty());

    // The core's lines reach the host's file and, a tick later, the list.
    ASSERT_TRUE(waitUntil(
        [&] { return hasLine(provider->logs(), QStringLiteral("core: started (stand-in, carries no traffic)")); },
        std::chrono::seconds(10)));
    // The file's lines as the host wrote them, in order, none cut.
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList shown = provider->logs();
    ASSERT_LE(shown.size(), written.size());
    EXPECT_EQ(shown, written.mid(0, shown.size()));
    // The configuration carries a credential; no log line does.
    EXPECT_FALSE(hasLine(shown, QStringLiteral("s3cret-credential")));

    const QString exported = provider->exportLogs();
    EXPECT_TRUE(exported.startsWith(QStringLiteral("=== Service Logs ===\nExported at: ")));
    EXPECT_TRUE(exported.contains(QStringLiteral("\nTotal entries: %1\n").arg(shown.size())));
    EXPECT_TRUE(exported.contains(QStringLiteral("core: started (stand-in, carries no traffic)\n")));

    ASSERT_TRUE(runTask(provider->toggleVmx(&view), std::chrono::seconds(15)));
    ASSERT_TRUE(waitUntil([&] { return provider->status() == "STOPPED"; }));
    EXPECT_FALSE(provider->isLoading());
    EXPECT_FALSE(provider->startedAt());
    ASSERT_TRUE(
        waitUntil([&] { return hasLine(provider->logs(), QStringLiteral("core: closed")); }, std::chrono::seconds(10)));
    EXPECT_TRUE(snackBars.empty());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "STOPPING"), statuses.end());
}

TEST_F(VmxProviderHostTest, ASecondStartOfARunningTunnelAdoptsIt)
{
    ASSERT_TRUE(runTask(channel->startVmx(QString::fromLatin1(kConfig.toBase64())), std::chrono::seconds(15)));
    // The provider missed the start: it still believes the tunnel down.
    provider->onStatusEvent(QStringLiteral("STOPPED"));
    ASSERT_TRUE(runTask(provider->toggleVmx(&view, QString::fromLatin1(kConfig.toBase64())), std::chrono::seconds(15)));
    EXPECT_EQ(provider->status(), "STARTED");
    EXPECT_FALSE(provider->isLoading());
    EXPECT_TRUE(snackBars.empty());
    ASSERT_TRUE(runTask(provider->toggleVmx(&view), std::chrono::seconds(15)));
    ASSERT_TRUE(waitUntil([&] { return provider->status() == "STOPPED"; }));
}
