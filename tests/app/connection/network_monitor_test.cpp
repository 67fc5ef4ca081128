// The network monitor: which interface, tunnel and lifecycle changes drop
// the shared HTTP client, and the one-second throttle between drops. The
// interface lists come through the real connectivity stream from a host end
// that the test plays.

#include "connection/network_monitor.h"

#include "api/traced_http_client.h"
#include "channels/event_channel.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "plugins/platform_plugins.h"
#include "shell/app_messenger.h"
#include "shell/services/connectivity_service.h"
#include "support/test_support.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorval::ConnectivityService;
using quorval::NetworkMonitor;

namespace {

// A dropped client is marked closing; holding it keeps its address from
// being reused by the next one.
class ResetWatch {
public:
    ResetWatch()
        : held_(quorval::sharedHttpClient())
    {
    }

    // Whether the shared client was dropped since the last call.
    bool takeReset()
    {
        // Several drops between two calls show up as one, because the held client stays marked
        // until it is exchanged for the current one here.
        if (!held_->closing())
            return false;
        held_ = quorval::sharedHttpClient();
        return true;
    }

private:
    std::shared_ptr<quorval::TracedHttpClient> held_;
};

// Counts the window-state notifications a window has been sent, so that a
// test can wait for the platform's own one after asking for a change.
class WindowStateEvents final : public QObject {
public:
    explicit WindowStateEvents(QWindow& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            ++count;
        // False lets the event go on to the window, which is being watched and not controlled.
        return false;
    }
};

// Plays the host of the connectivity stream and supplies the monitor's other inputs. A listen
// stores the sink, sendKinds() pushes lists through it, setStatus() stands for the tunnel, and the
// monitor's clock reads `now`, so the throttle window moves only when a test moves it.
class NetworkMonitorTest : public ::testing::Test {
protected:
    NetworkMonitorTest()
    {
        engine::StreamHandler handler;
        handler.onListen = [this](const engine::EncodableValue&,
                               std::shared_ptr<engine::EventSink> s) -> std::optional<engine::StreamError> {
            sink = std::move(s);
            return std::nullopt;
        };
        handler.onCancel
            = [](const engine::EncodableValue&) -> std::optional<engine::StreamError> { return std::nullopt; };
        events.setStreamHandler(std::move(handler));
        // The messenger is in place before the service is reset, so that the next service instance
        // is created with this link to listen on.
        quorval::setAppMessenger(&link.appSide());
        ConnectivityService::resetInstanceForTesting();
        monitor.setClockForTesting([this] { return now; });
    }

    void TearDown() override
    {
        // The monitor lets go before the service it follows is discarded. The messenger is cleared
        // last because it points into `link`, which dies with the fixture.
        monitor.detach();
        ConnectivityService::resetInstanceForTesting();
        quorval::setAppMessenger(nullptr);
    }

    // Attaches over a fresh connectivity service, so that the service's own
    // repeat filter starts over too.
    void attach(const QString& initialStatus = QStringLiteral("STOPPED"))
    {
        ConnectivityService::resetInstanceForTesting();
        // Without this, sendKinds() would find the old sink at once and send into the previous
        // subscription instead of waiting for the new service to listen.
        sink.reset();
        status = initialStatus;
        monitor.attach(provider, [this] { return status; });
        // Connected after monitor.attach(): Qt calls direct slots in the order they were
        // connected, so a slot the monitor connected directly there has run by the time
        // `delivered` grows.
        QObject::connect(&ConnectivityService::instance(), &ConnectivityService::connectivityChanged,
            [this](const QStringList&) { ++delivered; });
    }

    // Sends an interface list that differs from the one before and waits
    // until the service has passed it on.
    void sendKinds(const QStringList& kinds)
    {
        // A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(testing_support::waitUntil([this] { return sink != nullptr; }));
        const int before = delivered;
        engine::EncodableList list;
        for (const QString& kind : kinds)
            list.emplace_back(kind.toStdString());
        // A list equal to the previous one would be filtered out by the service, `delivered` would
        // stay as it is and the wait below would fail.
        sink->success(list);
        ASSERT_TRUE(testing_support::waitUntil([&] { return delivered > before; }));
    }

    void setStatus(const QString& next)
    {
        // The new value is stored before the signal, because a listener told of the change reads
        // it through the function given to attach(). The tests check the outcome right after this
        // call, without waiting.
        status = next;
        Q_EMIT provider.changed();
    }

    // The order of these members matters: the channel is built on the link and the provider on its
    // channel, and destruction in reverse takes the monitor away before the provider and the link.
    engine::MessengerLink link;
    engine::EventChannel events {link.platformSide(), engine::plugins::connectivity::kEventChannel};
    std::shared_ptr<engine::EventSink> sink;
    int delivered = 0;

    quorval::VmxChannel channel {nullptr};
    // The tests use the provider to emit changed(); the status itself comes from the function
    // passed to attach().
    quorval::VmxProvider provider {channel};
    QString status = QStringLiteral("STOPPED");

    std::chrono::milliseconds now {100'000};
    NetworkMonitor monitor;
    ResetWatch resets;
};

// Lists are compared as sets with "vpn" left out. In "vpn only, then a real one" the base is the
// empty set, the empty list equals it, and "ethernet" with "vpn" leaves {ethernet}, which differs
// and resets. "none" counts as a kind of its own, so going offline is a change.
TEST_F(NetworkMonitorTest, OnlyAChangedSetOfNonVpnInterfacesResets)
{
    struct Step {
        QStringList kinds;
        bool reset;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the first list is only the base", {{{"wifi"}, false}}},
        {"an added interface", {{{"wifi"}, false}, {{"wifi", "ethernet"}, true}}},
        {"a removed interface", {{{"wifi", "ethernet"}, false}, {{"ethernet"}, true}}},
        {"another interface", {{{"wifi"}, false}, {{"mobile"}, true}}},
        {"going offline", {{{"ethernet"}, false}, {{"none"}, true}}},
        {"other is an ordinary interface", {{{"wifi"}, false}, {{"wifi", "other"}, true}}},
        {"a vpn coming and going", {{{"wifi"}, false}, {{"wifi", "vpn"}, false}, {{"wifi"}, false}}},
        {"vpn only, then a real one", {{{"vpn"}, false}, {{}, false}, {{"ethernet", "vpn"}, true}}},
        {"the same kinds in another order", {{{"wifi", "ethernet"}, false}, {{"ethernet", "wifi"}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        attach();
        for (const Step& step : c.steps) {
            // Far apart, so that the throttle holds nothing back.
            now += 5s;
            sendKinds(step.kinds);
            EXPECT_EQ(resets.takeReset(), step.reset) << step.kinds.join(',').toStdString();
        }
    }
}

TEST_F(NetworkMonitorTest, AnotherAttachStartsTheInterfacesAfresh)
{
    attach();
    sendKinds({"wifi"});
    // A repeat is filtered out by the service, so the service starts over
    // with the new attachment and "ethernet" is the new base.
    attach();
    now += 5s;
    sendKinds({"ethernet"});
    // Had the "wifi" of the first attachment survived as the base, this list would be a change and
    // would reset.
    EXPECT_FALSE(resets.takeReset());
    now += 5s;
    sendKinds({"wifi"});
    EXPECT_TRUE(resets.takeReset());
}

// STARTED, STOPPED and INVALID are settled and can reset; STARTING and STOPPING do not. The
// exception is a first change straight to STARTED, taken as a tunnel that was already running.
// Passing through STARTING uses up that first change, so the STARTED after it resets, while a
// repeated STOPPED does not use it up.
TEST_F(NetworkMonitorTest, TunnelStatusChangesResetOnSettledStatuses)
{
    struct Step {
        const char* status;
        bool reset;
    };
    const struct {
        const char* name;
        const char* initial;
        std::vector<Step> steps;
    } cases[] = {
        {"a tunnel found running at first", "STOPPED", {{"STARTED", false}}},
        {"a start through STARTING", "STOPPED", {{"STARTING", false}, {"STARTED", true}}},
        {"a later direct start", "STOPPED", {{"STARTED", false}, {"STOPPED", true}, {"STARTED", true}}},
        {"a full round", "STOPPED",
            {{"STARTED", false}, {"STOPPING", false}, {"STOPPED", true}, {"STARTING", false}, {"STARTED", true}}},
        {"a first stop", "STARTED", {{"STOPPED", true}}},
        {"a stop through STOPPING", "STARTED", {{"STOPPING", false}, {"STOPPED", true}}},
        {"an invalid tunnel", "STOPPED", {{"INVALID", true}}},
        {"an unchanged status is not the first change", "STOPPED", {{"STOPPED", false}, {"STARTED", false}}},
        {"a repeat notification", "STARTED", {{"STOPPED", true}, {"STOPPED", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        attach(QString::fromLatin1(c.initial));
        EXPECT_EQ(monitor.lastStatus(), QString::fromLatin1(c.initial));
        for (const Step& step : c.steps) {
            now += 5s;
            setStatus(QString::fromLatin1(step.status));
            EXPECT_EQ(resets.takeReset(), step.reset) << step.status;
            // The last status follows each change, including those that cause no reset.
            EXPECT_EQ(monitor.lastStatus(), QString::fromLatin1(step.status));
        }
    }
}

TEST_F(NetworkMonitorTest, ResetsAtMostOncePerSecondAndDropsTheRest)
{
    struct Step {
        std::chrono::milliseconds at;
        bool reset;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        // The dropped trigger does not move the window: 1.2 s counts from
        // the first.
        {"a burst", {{0ms, true}, {300ms, false}, {1200ms, true}}},
        {"the window's edge", {{0ms, true}, {999ms, false}, {1000ms, true}}},
        {"a clock set back by an hour", {{3'600'000ms, true}, {0ms, true}, {300ms, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new monitor for each case, so no earlier reset holds back the first step. It is never
        // attached: the trigger is called directly.
        NetworkMonitor fresh;
        const std::chrono::milliseconds base = 10'000'000ms;
        std::chrono::milliseconds at = base;
        fresh.setClockForTesting([&at] { return at; });
        for (const Step& step : c.steps) {
            at = base + step.at;
            fresh.resetConnectionsOnNetworkChange(QStringLiteral("network-changed"));
            EXPECT_EQ(resets.takeReset(), step.reset) << step.at.count();
        }
        // Nothing was kept for later.
        testing_support::spin(10ms);
        EXPECT_FALSE(resets.takeReset());
    }
}

TEST_F(NetworkMonitorTest, TriggersOfEveryKindShareTheThrottle)
{
    attach("STARTED");
    now += 5s;
    setStatus("STOPPED");
    EXPECT_TRUE(resets.takeReset());
    now += 300ms;
    // The first list only sets the base; the second is a real change, held back because the
    // tunnel's reset was 300 ms ago.
    sendKinds({"wifi"});
    sendKinds({"ethernet"});
    EXPECT_FALSE(resets.takeReset());
}

// Hidden and suspended mark the application as away, inactive does not. Becoming active resets if
// the mark is set and clears it, so a second active does nothing. An inactive state between hidden
// and active leaves the mark in place.
TEST_F(NetworkMonitorTest, OnlyAReturnFromTheBackgroundResets)
{
    struct Step {
        Qt::ApplicationState state;
        bool reset;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"active at first", {{Qt::ApplicationActive, false}}},
        {"back from hidden", {{Qt::ApplicationHidden, false}, {Qt::ApplicationActive, true}}},
        {"back from suspended, once",
            {{Qt::ApplicationSuspended, false}, {Qt::ApplicationActive, true}, {Qt::ApplicationActive, false}}},
        {"back from inactive only", {{Qt::ApplicationInactive, false}, {Qt::ApplicationActive, false}}},
        {"hidden, then inactive, then back",
            {{Qt::ApplicationHidden, false}, {Qt::ApplicationInactive, false}, {Qt::ApplicationActive, true}}},
    };
    // The signal belongs to QGuiApplication, so the test needs a GUI application object and stops
    // here if it runs under a plain QCoreApplication.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new attachment in the foreground, so an away mark cannot carry
        // over from the case before.
        attach();
        for (const Step& step : c.steps) {
            now += 5s;
            // The platform's own notification, as the application sends it.
            Q_EMIT app->applicationStateChanged(step.state);
            EXPECT_EQ(resets.takeReset(), step.reset) << int(step.state);
        }
    }
}

// A minimised window counts as away, and leaving that state for either normal or maximised counts
// as the return. Going from maximised to normal is no return, since the window was never
// minimised.
TEST_F(NetworkMonitorTest, TheWindowBackFromTheTaskBarIsAReturn)
{
    enum class Action { minimise, restore, maximise, appInactive, appActive };
    struct Step {
        Action action;
        bool reset;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"minimised and restored", {{Action::minimise, false}, {Action::restore, true}}},
        {"minimised and maximised", {{Action::minimise, false}, {Action::maximise, true}}},
        {"maximised and restored, never away", {{Action::maximise, false}, {Action::restore, false}}},
        {"twice away, twice back",
            {{Action::minimise, false}, {Action::restore, true}, {Action::minimise, false}, {Action::restore, true}}},
        // The application turns active with the window: one return, one
        // reset, whichever comes first.
        {"the application first",
            {{Action::minimise, false}, {Action::appInactive, false}, {Action::appActive, true},
                {Action::restore, false}}},
    };
    QWindow window;
    window.resize(320, 200);
    window.show();
    WindowStateEvents events(window);
    const auto act = [&](Action action) {
        // The count is taken before the request, so a notification that arrives during the show
        // call is not missed by the wait below.
        const int before = events.count;
        switch (action) {
        case Action::minimise:
            window.showMinimized();
            break;
        case Action::restore:
            window.showNormal();
            break;
        case Action::maximise:
            window.showMaximized();
            break;
        case Action::appInactive:
            // The application actions return early: they send no window event, so waiting for one
            // would fail.
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            return;
        case Action::appActive:
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            return;
        }
        ASSERT_TRUE(testing_support::waitUntil([&] { return events.count > before; }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can end with the window maximised. It is put back before attach(), so that the
        // new attachment begins with a normal window, and only when needed, because act() fails if
        // no state event arrives.
        if (window.windowStates() != Qt::WindowNoState)
            act(Action::restore);
        attach();
        for (const Step& step : c.steps) {
            // The steps lie outside the throttle window, so when the last step of "the application
            // first" causes no reset, it is because the return was already used up.
            now += 5s;
            act(step.action);
            EXPECT_EQ(resets.takeReset(), step.reset) << int(step.action);
        }
    }

    // Detached, the window is not followed any more.
    monitor.detach();
    // The same pair of actions resets in the first case above, and the throttle has run out, so
    // only the detachment can keep the client.
    now += 5s;
    act(Action::minimise);
    act(Action::restore);
    EXPECT_FALSE(resets.takeReset());
}

TEST_F(NetworkMonitorTest, AnotherAttachReplacesTheFirstAndDetachStopsEverything)
{
    quorval::VmxProvider second {channel};
    QString secondStatus = QStringLiteral("STARTED");

    attach();
    // Leaves the first attachment marked as away; the second must not inherit that, or the active
    // signal below would reset.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    monitor.attach(second, [&secondStatus] { return secondStatus; });
    EXPECT_EQ(monitor.vmxProvider(), &second);
    EXPECT_EQ(monitor.lastStatus(), QStringLiteral("STARTED"));

    // The first provider is no longer heard, and the new attachment starts
    // in the foreground.
    now += 5s;
    // INVALID would reset if the first provider and its status function were still followed.
    setStatus("INVALID");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(resets.takeReset());

    now += 5s;
    // A stop resets even as the first change, which shows that the second provider is heard.
    secondStatus = QStringLiteral("STOPPED");
    Q_EMIT second.changed();
    EXPECT_TRUE(resets.takeReset());

    sendKinds({"wifi"});
    monitor.detach();
    EXPECT_EQ(monitor.vmxProvider(), nullptr);
    now += 5s;
    // `delivered` counts the service's signal, not the monitor's work, so this wait still
    // completes after detach(). The list differs from "wifi", the status turns INVALID and the
    // application returns from hidden: three triggers that would reset if attached. One check at
    // the end covers them, since a dropped client stays marked.
    sendKinds({"ethernet"});
    secondStatus = QStringLiteral("INVALID");
    Q_EMIT second.changed();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(resets.takeReset());
}

TEST_F(NetworkMonitorTest, WithoutAHostTheTunnelStillResets)
{
    // No messenger: the connectivity stream stays silent, the rest works.
    quorval::setAppMessenger(nullptr);
    // The service from the fixture is discarded after the messenger is cleared, so that the next
    // instance is created without one.
    ConnectivityService::resetInstanceForTesting();
    status = QStringLiteral("STARTED");
    // This test uses the shared instance; the fixture's own monitor stays unattached here.
    NetworkMonitor::instance().setClockForTesting([this] { return now; });
    NetworkMonitor::instance().attach(provider, [this] { return status; });
    EXPECT_EQ(NetworkMonitor::instance().vmxProvider(), &provider);
    setStatus("STOPPED");
    EXPECT_TRUE(resets.takeReset());
    // The instance must go before the test ends: its clock and status functions capture this
    // fixture, and TearDown() detaches only the fixture's own monitor.
    NetworkMonitor::resetInstanceForTesting();
    setStatus("INVALID");
    EXPECT_FALSE(resets.takeReset());
}

} // namespace
