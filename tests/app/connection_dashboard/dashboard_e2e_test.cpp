// The whole app in one process, as the host runs it: the app's entry with
// the host's tunnel plug-in and the stand-in core on the platform side, the
// fake backend with its catalogue on loopback, a guest session, and the
// dashboard driven by its controls: the shop for a guest without a
// membership; with one, a connect up to "Connected" with the core's log
// lines and the connected pose, a zone pick and a route-mode change that
// each restart the tunnel, and a disconnect.

#include "app/core/shell_test_support.h"
#include "app/shell/fake_app_context.h"

#include "api/api_client.h"
#include "api/api_timing.h"
#include "api/build_settings.h"
#include "api/traced_http_client.h"
#include "connection/dashboard/dashboard_screen.h"
#include "connection/vmx_provider.h"
#include "core/settings_provider.h"
#include "shell/app_main.h"
#include "shell/navigation/launch_options.h"
#include "shell/navigation/router.h"
#include "shell/providers.h"
#include "ui/messenger/messenger_host.h"

#include "elevation.h"
#include "log_file.h"
#include "tunnel_channel_plugin.h"

#include "channels/binary_messenger.h"
#include "channels/platform_thread.h"
#include "fakes/fake_backend.h"
#include "fakes/fake_catalogue.h"
#include "support/quick_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using quorval::DashboardScreen;
using shell_testing::FakeAppContext;
using testing_support::findItem;
using testing_support::waitUntil;

namespace {

QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}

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

// The engine's side: the app's root view goes into a window, shown at
// once, as the host's view controller does it (the provider tree is built
// after the first frame).
class WindowedAppContext : public FakeAppContext {
public:
    WindowedAppContext(engine::BinaryMessenger& messenger, QQuickWindow& window)
        : FakeAppContext(messenger)
        , window_(window)
    {
    }
    void runApp(std::unique_ptr<QQuickItem> root) override
    {
        FakeAppContext::runApp(std::move(root));
        QQuickItem* view = rootView();
        view->setParentItem(window_.contentItem());
        view->setSize(window_.size());
        window_.show();
    }

private:
    QQuickWindow& window_;
};

// Real waits, as the app spends them, but for a retry's delay: a quarter
// of it, as the cases count what follows the retries, not their pace. It
// also notes what the request core does: each attempt it starts, and until
// when it waits out a retry's delay. A request waiting to be tried again
// is still on its way, though none is in flight meanwhile.
class RequestWatch : public quorval::ApiTiming {
public:
    std::chrono::milliseconds realDuration(quorval::ApiWait kind, std::chrono::milliseconds duration) override
    {
        if (kind == quorval::ApiWait::attemptLimit)
            ++attempts_;
        if (kind != quorval::ApiWait::backoff)
            return duration;
        const std::chrono::milliseconds wait = duration / 4;
        retriesUntil_ = std::max(retriesUntil_, std::chrono::steady_clock::now() + wait);
        return wait;
    }
    bool retryWaiting() const { return std::chrono::steady_clock::now() < retriesUntil_; }
    int attempts() const { return attempts_; }

private:
    std::chrono::steady_clock::time_point retriesUntil_ {};
    int attempts_ = 0;
};

int countOf(const QStringList& lines, const QString& part)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); }));
}

class DashboardEndToEndTest : public ::testing::Test {
protected:
    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue;
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<TunnelChannelPlugin> plugin = std::make_unique<TunnelChannelPlugin>();
    shell_testing::TempBaseFolder base;
    QQuickWindow window;
    std::unique_ptr<WindowedAppContext> context;
    std::shared_ptr<RequestWatch> requests = std::make_shared<RequestWatch>();
    QStringList snackBars;
    QStringList statuses;

    void SetUp() override
    {
        ASSERT_TRUE(roamingSetEarly);
        shell_testing::resetAppSingletons();
        quorval::registerQmlTypes();
        DashboardScreen::resetNoticeForTesting();
        DashboardScreen::setDefaultDependencies(std::nullopt);
        qApp->setProperty(quorval::launchSettledProperty, false);
        // An administrator already: no elevation on the way.
        ElevationPlatform elevation = DefaultElevationPlatform();
        elevation.isAdministrator = [] { return true; };
        SetElevationPlatformForTesting(elevation);
        ResetElevationCachesForTesting();
        // As a new process: the router at its start and the log file
        // emptied when the plug-in opens it, without the last case's lines.
        quorval::Router::instance().resetForTesting();
        ResetLogFileForTesting();
        plugin->RegisterChannels(link.platformSide(), platform.runner());
    }
    void TearDown() override
    {
        closeApp();
        plugin->Shutdown();
        plugin.reset();
        shell_testing::resetAppSingletons();
        quorval::BuildSettings::restoreForTesting();
        SetElevationPlatformForTesting(DefaultElevationPlatform());
        ResetElevationCachesForTesting();
    }

    // The backend, then the app as a guest on the dashboard, shown.
    void launch()
    {
        startBackend();
        ASSERT_FALSE(HasFailure());
        launchApp();
    }

    void startBackend()
    {
        const auto tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
        ASSERT_TRUE(tls);
        // No notices: their pop-up would sit over the dashboard, and it is
        // not what these cases are about.
        catalogue.notices.clear();
        catalogue.install(backend);
        backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted);
        ASSERT_NE(backend.listen(0, tls), 0);
    }

    // The app on the backend's address, whether it answers or not.
    void launchApp()
    {
        window.resize(1165, 720);
        quorval::ApiClient::instance().setTiming(requests);
        context = std::make_unique<WindowedAppContext>(link.appSide(), window);
        context->setArguments({"--route", "/dashboard", "--user", "guest", "--locale", "en", "--backend",
            backend.origin().toStdString(), "--extra-ca", certFile("ca.pem").toStdString(), "--trusted-key",
            std::string(fakes::FakeBackend::kTestKeyId) + "=" + fakes::FakeBackend::kTestPublicKey});
        ASSERT_TRUE(testing_support::runTask(quorval::appMain(*context), 60s));
        QQuickItem* root = context->rootView();
        ASSERT_TRUE(root);
        ASSERT_TRUE(waitUntil([] { return qApp->property(quorval::launchSettledProperty).toBool(); }, 60s));
        ASSERT_TRUE(waitUntil([&] { return dashboard() && dashboard()->hasTunnel() && dashboard()->hasApi(); }, 20s));
        auto* messenger = root->findChild<quorval::MessengerHost*>();
        ASSERT_TRUE(messenger);
        QObject::connect(messenger, &quorval::MessengerHost::snackBarChanged, messenger, [this, messenger] {
            if (messenger->snackBarShown())
                snackBars << messenger->snackBar().message;
        });
        QObject::connect(vmx(), &quorval::VmxProvider::changed, vmx(), [this] {
            if (statuses.isEmpty() || statuses.back() != vmx()->status())
                statuses << vmx()->status();
        });
    }

    DashboardScreen* dashboard() const
    {
        QQuickItem* root = context ? context->rootView() : nullptr;
        QQuickItem* screen = root ? findItem(root, QStringLiteral("dashboard-screen")) : nullptr;
        return screen ? screen->property("screenState").value<DashboardScreen*>() : nullptr;
    }
    quorval::VmxProvider* vmx() const { return quorval::Providers::instance().vmx(); }
    quorval::SettingsProvider* settings() const { return quorval::Providers::instance().settings(); }
    QString location() const { return quorval::Router::instance().locationText(); }

    // The visible item of that key in the window, dialogs included.
    QQuickItem* shown(const QString& key) const
    {
        QQuickItem* found = findItem(window.contentItem(), key);
        return found && found->isVisible() ? found : nullptr;
    }
    void tap(const QString& key)
    {
        // The page settles first: cards that arrive with the session's data
        // move what is below them, and a click must land where the item is.
        QQuickItem* item = nullptr;
        QPointF centre;
        QElapsedTimer steady;
        ASSERT_TRUE(waitUntil(
            [&] {
                item = shown(key);
                if (!item || item->width() <= 0)
                    return false;
                const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                if (now != centre || !steady.isValid())
                    steady.start();
                centre = now;
                return steady.elapsed() >= 400;
            },
            10s))
            << key.toStdString();
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }
    bool settledAt(const QString& status) const
    {
        return vmx()->status() == status && !vmx()->isLoading() && !dashboard()->connectBusy();
    }
    int coreStarts() const
    {
        return countOf(vmx()->logs(), QStringLiteral("core: started (stand-in, carries no traffic)"));
    }

    // The app closed as the host closes it, and its process-wide state
    // gone; the profile's folder stays.
    void quitApp()
    {
        closeApp();
        base.reopen();
        shell_testing::resetAppSingletons();
        quorval::Router::instance().resetForTesting();
        qApp->setProperty(quorval::launchSettledProperty, false);
    }

    // Lets what a tab asked for end: no request on the way for a quiet
    // spell (3 s unless told), neither in flight, nor waiting to be tried
    // again, nor started anew.
    bool requestsHaveEnded(std::chrono::milliseconds quietSpell = 3s) const
    {
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer overall;
        overall.start();
        int attempts = requests->attempts();
        while (quiet.elapsed() < quietSpell.count()) {
            if (overall.elapsed() > 90'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (quorval::sharedHttpClient()->inFlight() > 0 || requests->retryWaiting()
                || requests->attempts() != attempts)
                quiet.restart();
            attempts = requests->attempts();
        }
        return true;
    }

    // The app's view goes, and what it had on its way ends, before the
    // process-wide services may be reset: in the host they live until the
    // process ends, and here a request still on its way would come back to
    // freed ones.
    void closeApp()
    {
        if (context)
            context->shutdown();
        context.reset();
        window.hide();
        EXPECT_TRUE(requestsHaveEnded(500ms)) << "requests of the closed app still on their way";
    }

    // The spinners on show, each named by its nearest named ancestor: what
    // a failing count points at.
    QStringList spinnersShown() const
    {
        QStringList found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("LoadingSpinner"))) {
                QQuickItem* named = item->parentItem();
                while (named && named->objectName().isEmpty())
                    named = named->parentItem();
                found << (named ? named->objectName() : QStringLiteral("?"));
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
        return found;
    }

    // The animations running anywhere in the window, each named by its
    // nearest named ancestor.
    QStringList animationsRunning() const
    {
        QStringList running;
        // Views made by QML keep their animations as children of the item
        // they stand in, whatever owns the view itself.
        QSet<QObject*> objects;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QObject* child : item->findChildren<QObject*>())
                objects.insert(child);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
        for (QObject* object : objects) {
            if (!object->metaObject()->inherits(&QQuickItem::staticMetaObject) && object->property("running").toBool()
                && object->property("loops").isValid()) {
                QObject* named = object->parent();
                while (named && named->objectName().isEmpty())
                    named = named->parent();
                running << QStringLiteral("%1 in %2 (%3)")
                               .arg(QString::fromLatin1(object->metaObject()->className()),
                                   named ? named->objectName() : QStringLiteral("?"),
                                   object->parent() ? QString::fromLatin1(object->parent()->metaObject()->className())
                                                    : QStringLiteral("-"));
            }
        }
        return running;
    }

    // The shown items whose place, size, look or text moves over a moment,
    // each named by its nearest named ancestor.
    QStringList itemsMoving()
    {
        auto snapshot = [&] {
            QHash<QQuickItem*, QString> looks;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return;
                const QPointF at = item->mapToScene(QPointF());
                QStringList look {item->property("text").toString()};
                for (const qreal value : {at.x(), at.y(), item->width(), item->height(), item->implicitWidth(),
                         item->implicitHeight(), item->opacity(), item->rotation(), item->scale()})
                    look << QString::number(value, 'g', 17);
                looks.insert(item, look.join(QLatin1Char(' ')));
                for (QQuickItem* child : item->childItems())
                    walk(child);
            };
            walk(window.contentItem());
            return looks;
        };
        const auto before = snapshot();
        QSet<QQuickItem*> changed;
        for (int look = 0; look < 10; ++look) {
            testing_support::spin(37ms);
            const auto now = snapshot();
            for (auto it = now.begin(); it != now.end(); ++it)
                if (before.value(it.key()) != it.value())
                    changed.insert(it.key());
        }
        QStringList moving;
        for (QQuickItem* item : changed) {
            QQuickItem* named = item;
            QString path;
            while (named) {
                if (!named->objectName().isEmpty())
                    path = named->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
                named = named->parentItem();
                if (path.count(QLatin1Char('/')) >= 2)
                    break;
            }
            moving << QStringLiteral("%1 (%2)").arg(path, QString::fromLatin1(item->metaObject()->className()));
        }
        return moving;
    }

    // Real time, on purpose: what is counted are the window's own frames,
    // on each tab once its work has ended.
    void expectNothingDrawnOnEachTab(const char* when)
    {
        const int seconds = qEnvironmentVariableIsSet("QUORVAL_IDLE_SECONDS")
            ? qEnvironmentVariableIntValue("QUORVAL_IDLE_SECONDS")
            : 10;
        for (const char* tab : {"/dashboard", "/shop", "/profile"}) {
            quorval::Router::instance().go(QString::fromLatin1(tab));
            ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String(tab); }, 10s)) << when << " " << tab;
            ASSERT_TRUE(requestsHaveEnded()) << when << " " << tab;
            // The page's own entrance and the pictures' fades run out.
            testing_support::spin(1500ms);
            int frames = 0;
            // What was on show at the first frame: by the end of the count
            // a spinner may have stopped with the work it showed.
            QString atFirstFrame;
            const auto counting = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
                if (frames++ == 0)
                    atFirstFrame = QStringLiteral("spinners: %1; animations: %2; requests in flight: %3%4")
                                       .arg(spinnersShown().join(", "), animationsRunning().join(", "))
                                       .arg(quorval::sharedHttpClient()->inFlight())
                                       .arg(requests->retryWaiting() ? QStringLiteral(", a retry waiting") : QString());
            });
            testing_support::spin(std::chrono::seconds(seconds));
            QObject::disconnect(counting);
            EXPECT_EQ(frames, 0) << when << " on " << tab << "; at the first frame " << atFirstFrame.toStdString()
                                 << "; at the end, spinners: " << spinnersShown().join(", ").toStdString()
                                 << "; moving: " << itemsMoving().join(", ").toStdString()
                                 << "; animations: " << animationsRunning().join(", ").toStdString();
        }
    }
};

} // namespace

TEST_F(DashboardEndToEndTest, AGuestWithoutMembershipIsSentToTheShop)
{
    launch();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(location(), "/dashboard");
    EXPECT_TRUE(dashboard()->showGuestCard());

    tap(QStringLiteral("connect-button-tap"));
    ASSERT_TRUE(waitUntil([&] { return location().startsWith(QStringLiteral("/shop")); }, 20s))
        << location().toStdString();
    EXPECT_TRUE(snackBars.contains(QStringLiteral("Please activate a membership to continue")))
        << snackBars.join(" | ").toStdString();
    // Nothing was started.
    EXPECT_EQ(vmx()->status(), "STOPPED");
    EXPECT_EQ(coreStarts(), 0);
}

TEST_F(DashboardEndToEndTest, AMemberConnectsRestartsOnAZoneAndARouteModeAndDisconnects)
{
    catalogue.newGuestMembership = fakes::FakeCatalogue::GuestMembership {};
    launch();
    ASSERT_FALSE(HasFailure());
    // The service log, unlocked as a user does it, and opened.
    for (int tap = 0; tap < 5; ++tap)
        ASSERT_TRUE(testing_support::runTask(settings()->registerServiceLogTap()));
    ASSERT_TRUE(waitUntil([&] { return dashboard()->showServiceLogs(); }));
    tap(QStringLiteral("dashboard-service-log-header"));
    ASSERT_EQ(dashboard()->expandedSection(), "logs");
    EXPECT_TRUE(shown(QStringLiteral("connection-pose-disconnected")));

    // Connect.
    tap(QStringLiteral("connect-button-tap"));
    ASSERT_TRUE(waitUntil([&] { return settledAt(QStringLiteral("STARTED")); }, 60s))
        << statuses.join(",").toStdString() << " | " << snackBars.join(" | ").toStdString();
    EXPECT_EQ(location(), "/dashboard");
    EXPECT_EQ(dashboard()->headline(), "Connected");
    EXPECT_EQ(dashboard()->buttonLabel(), "Connected");
    EXPECT_EQ(dashboard()->statusLine(), "Disconnect");
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("connection-pose-connected")); }, 10s));
    // The core's lines reach the open log, under their count.
    ASSERT_TRUE(waitUntil([&] { return coreStarts() == 1; }, 20s));
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* count = shown(QStringLiteral("dashboard-log-count"));
            return count
                && count->property("text").toString()
                == QStringLiteral("%1 log entries").arg(dashboard()->logLines()->count());
        },
        10s));
    EXPECT_FALSE(shown(QStringLiteral("dashboard-no-logs")));
    // The check 5 s later finds the start held: it saves the configuration
    // as the last good one and looks no further.
    ASSERT_TRUE(waitUntil([&] { return !dashboard()->connectAttempt(); }, 20s));
    EXPECT_EQ(coreStarts(), 1);

    // A zone picked in the picker restarts the tunnel with it; the first
    // one, which the picker shows without scrolling. A zone is the
    // server's country as the backend sends it.
    statuses.clear();
    tap(QStringLiteral("dashboard-zone-tile"));
    tap(QStringLiteral("zone-Australia"));
    ASSERT_TRUE(waitUntil([&] { return coreStarts() == 2 && settledAt(QStringLiteral("STARTED")); }, 30s))
        << statuses.join(",").toStdString() << " | " << snackBars.join(" | ").toStdString();
    EXPECT_TRUE(statuses.contains("STOPPED")) << statuses.join(",").toStdString();
    EXPECT_EQ(settings()->selectedZone().value_or(QString()), "Australia");
    EXPECT_FALSE(dashboard()->isAutoNode());
    EXPECT_EQ(dashboard()->selectedNodeName(), "Australia");
    EXPECT_EQ(dashboard()->headline(), "Connected");

    // The route mode: the host has no live switch, so the tunnel restarts
    // in the new mode.
    statuses.clear();
    tap(QStringLiteral("route-mode-info"));
    tap(QStringLiteral("route-mode-global"));
    ASSERT_TRUE(waitUntil(
        [&] { return coreStarts() == 3 && settledAt(QStringLiteral("STARTED")) && !dashboard()->routeModeBusy(); },
        30s))
        << statuses.join(",").toStdString() << " | " << snackBars.join(" | ").toStdString();
    EXPECT_TRUE(statuses.contains("STOPPED")) << statuses.join(",").toStdString();
    EXPECT_TRUE(settings()->routeModeGlobal());
    EXPECT_TRUE(dashboard()->routeModeGlobal());

    // Disconnect.
    tap(QStringLiteral("connect-button-tap"));
    ASSERT_TRUE(waitUntil([&] { return settledAt(QStringLiteral("STOPPED")); }, 30s))
        << statuses.join(",").toStdString();
    EXPECT_EQ(dashboard()->headline(), "Disconnected");
    EXPECT_EQ(dashboard()->buttonLabel(), "Disconnected");
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("connection-pose-disconnected")); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return countOf(vmx()->logs(), QStringLiteral("core: closed")) > 0; }, 20s))
        << vmx()->logs().mid(std::max(0, int(vmx()->logs().size()) - 8)).join("\n").toStdString();
    // No step failed along the way.
    EXPECT_FALSE(snackBars.contains(QStringLiteral("Connection failed. Please try again.")))
        << snackBars.join(" | ").toStdString();
}

// With the backend down from the first start, every tab comes to rest
// once its requests have failed: nothing animates that is not in progress.
TEST_F(DashboardEndToEndTest, NothingIsDrawnWhileIdleWithTheBackendDownFromTheStart)
{
    startBackend();
    ASSERT_FALSE(HasFailure());
    backend.stop();
    launchApp();
    ASSERT_FALSE(HasFailure());
    expectNothingDrawnOnEachTab("offline first start");
}

// After a session the app closes, and starts again with the backend down.
TEST_F(DashboardEndToEndTest, NothingIsDrawnWhileIdleOnTheNextStartWithTheBackendDownAfterASession)
{
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil([&] { return dashboard()->hasApi() && !dashboard()->servers().isEmpty(); }, 20s));
    backend.stop();
    ASSERT_TRUE(requestsHaveEnded());
    quitApp();
    launchApp();
    ASSERT_FALSE(HasFailure());
    expectNothingDrawnOnEachTab("offline start after a session");
}

// The backend goes away while a session runs, and the dashboard's refresh
// fails. Its requests, and those of each tab, go on being tried again for
// several seconds (the retries' delays are longer than the quiet spell):
// the shop's membership card shows its spinner until its refresh gives up,
// and only then is the tab idle.
TEST_F(DashboardEndToEndTest, NothingIsDrawnWhileIdleWhenTheBackendGoesAwayDuringASession)
{
    launch();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitUntil([&] { return dashboard()->hasApi() && !dashboard()->servers().isEmpty(); }, 20s));
    backend.stop();
    dashboard()->startRefresh();
    expectNothingDrawnOnEachTab("backend gone while running");
}

// The app closed while the backend still answers what it asked, and
// started again, a few times: each start comes up with the zones. (Under
// AddressSanitizer a service freed under a request on its way shows in the
// first round.)
TEST_F(DashboardEndToEndTest, TheAppClosedWhileItsRequestsAreAnsweredStartsAgain)
{
    launch();
    ASSERT_FALSE(HasFailure());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(waitUntil([&] { return dashboard()->hasApi() && !dashboard()->servers().isEmpty(); }, 20s))
            << "round " << round;
        // The answers come once the app has gone.
        backend.hold("*", "/v1/*");
        dashboard()->startRefresh();
        quorval::Router::instance().go(QStringLiteral("/shop"));
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount() > 0; }, 10s)) << "round " << round;
        QTimer::singleShot(100ms, &backend, [this] { backend.release(); });
        quitApp();
        EXPECT_EQ(backend.heldCount(), 0) << "round " << round;
        launchApp();
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
    EXPECT_TRUE(waitUntil([&] { return !dashboard()->servers().isEmpty(); }, 20s));
    EXPECT_EQ(location(), "/dashboard");
}
