#pragma once

// A VmxProvider on a scripted host and a clock moved by hand, with the
// host's temporary log file and a root messenger host that records the
// snack bars.

#include "app/core/manual_clock.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "fake_core_host.h"
#include "support/test_support.h"
#include "ui/messenger/messenger_host.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace connection_testing {

class VmxProviderFixture : public ::testing::Test {
public:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    FakeCoreHost host {link.platformSide(), platform.runner()};
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    std::unique_ptr<quorval::VmxChannel> channel;
    std::unique_ptr<quorval::VmxProvider> provider;
    int ruleSetRefreshes = 0;
    quorval::MessengerHost messenger;
    QQuickItem view;
    std::vector<QString> snackBars;

    VmxProviderFixture()
    {
        messenger.setRoot(true);
        QObject::connect(&messenger, &quorval::MessengerHost::snackBarChanged, [this] {
            if (messenger.snackBarShown())
                snackBars.push_back(messenger.snackBar().message);
        });
        host.answer("getVmxStatus", {ok("STOPPED")});
    }
    ~VmxProviderFixture() override
    {
        provider.reset();
        channel.reset();
    }

    // Makes the provider over a channel of type `Channel` and waits until
    // its first poll and its log file's question have been answered.
    template <typename Channel = quorval::VmxChannel> void make()
    {
        channel = std::make_unique<Channel>(&link.appSide(), std::chrono::milliseconds(5));
        quorval::VmxProvider::Options options;
        options.clock = clock;
        options.refreshRuleSets = [this] { ++ruleSetRefreshes; };
        provider = std::make_unique<quorval::VmxProvider>(*channel, std::move(options));
        settle();
        // The tail's first read, at once, has its worker to wait for.
        ASSERT_TRUE(testing_support::waitUntil([this] { return !provider->serviceLog().isReading(); }));
    }

    // One round trip through the host: every answer sent before it has
    // been taken in.
    void settle() { testing_support::runTask(channel->isUACEnabled()); }

    // The calls the host received from `from` on.
    std::vector<std::string> callsSince(std::size_t from) const
    {
        const auto all = host.calls();
        std::vector<std::string> names;
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i] != "isUACEnabled")
                names.push_back(all[i]);
        }
        return names;
    }

    // One read of the log file, to its end.
    void read() { ASSERT_TRUE(testing_support::runTask(provider->readNewLogBytes())); }

    const quorval::VmxServiceLog& log() const { return provider->serviceLog(); }
    std::vector<QString> lines() const
    {
        const QStringList logs = provider->logs();
        return {logs.begin(), logs.end()};
    }
};

} // namespace connection_testing
