// The dashboard's view by element key: its breakpoints, the control's
// height, what the parts show for the state, the pull-down's refresh and
// the service log.

#include "app/shell_navigation/quick_stage.h"
#include "connection/dashboard/dashboard_screen.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "dashboard_view_defaults.h"
#include "fake_dashboard_services.h"
#include "shell/app_main.h"
#include "support/quick_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using dashboard_testing::FakeDashboard;
using quick_testing::QuickStage;
using quorval::DashboardScreen;
using testing_support::findItem;

namespace {

// Loads the dashboard page into a Quick window, finds its elements by key and checks their text,
// visibility and geometry. The page builds its own screen state from default dependencies that
// point at the fakes, so those defaults must be in place before the page is loaded. After that a
// test changes a fake, emits its change signal where writing the field tells nobody, and pumps
// events before it reads the page again. Several passes are made because handling one event can
// post another. The pull-down and idle tests also spend real time, as they depend on input steps
// and drawn frames.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The stage uses the defaults and the defaults refer to the fakes, so the members are declared in
// that order and torn down in reverse.
class DashboardViewTest : public ::testing::Test {
protected:
    FakeDashboard fakes;
    // Held as an optional because it takes effect on construction, which has to wait for SetUp,
    // and is undone on destruction.
    std::optional<dashboard_testing::DashboardViewDefaults> defaults;
    std::unique_ptr<QuickStage> stage;

    void SetUp() override
    {
        // The QML types must be registered before a stage loads a page that uses them.
        quorval::registerQmlTypes();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        fakes.clock->onSettle = settle;
        defaults.emplace(fakes);
    }
    void TearDown() override
    {
        // The page goes first, while the fakes it asks for its services are still there; only then
        // are the default dependencies withdrawn.
        stage.reset();
        defaults.reset();
    }

    // The assertions here leave only this helper when they fail; the test that called it carries
    // on with the failure recorded.
    void show(QSize size)
    {
        stage = std::make_unique<QuickStage>(QUrl::fromLocalFile(QStringLiteral(DASHBOARD_STAGE_QML)), size);
        ASSERT_TRUE(stage->item());
        // The page and its state may not exist on the first tries, so the pointer is tested before
        // it is asked for the tunnel.
        ASSERT_TRUE(testing_support::waitUntil([&] { return state() && state()->hasTunnel(); }));
        settle();
    }
    // The same page stays loaded, so a test sees the layout change on a live page and not one
    // built afresh at the new size.
    void resize(QSize size)
    {
        stage->resize(size);
        settle();
    }

    QObject* screen() const { return stage ? stage->item()->property("screen").value<QObject*>() : nullptr; }
    // The state is reached through the page's own property, and a missing stage, page or state
    // gives null.
    DashboardScreen* state() const
    {
        QObject* page = screen();
        return page ? page->property("screenState").value<DashboardScreen*>() : nullptr;
    }
    QQuickItem* find(const char* key) const
    {
        return stage ? findItem(stage->item(), QString::fromLatin1(key)) : nullptr;
    }
    // A missing element yields a marker text, so a comparison fails with a readable message and no
    // null pointer is followed.
    QString text(const char* key) const
    {
        QQuickItem* found = find(key);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // Visibility in Qt Quick includes the parents, so an element inside a hidden section counts as
    // not shown even if its own flag is set.
    bool shown(const char* key) const
    {
        QQuickItem* found = find(key);
        return found && found->isVisible();
    }
};

TEST_F(DashboardViewTest, TheTitleIsTheAppNameBelow820)
{
    show({819, 800});
    QQuickItem* header = find("dashboard-header");
    ASSERT_TRUE(header);
    // The search is limited to the header, so a title with the same key elsewhere on the page
    // cannot be taken for this one.
    EXPECT_EQ(findItem(header, "page-header-title")->property("text").toString(), "Quorval");
    resize({820, 800});
    EXPECT_EQ(findItem(header, "page-header-title")->property("text").toString(), "Dashboard");
    EXPECT_EQ(findItem(header, "page-header-subtitle")->property("text").toString(), "Move unseen. Stay protected.");
    EXPECT_TRUE(findItem(header, "dashboard-notice-bell"));
    EXPECT_TRUE(findItem(header, "dashboard-refresh"));
}

TEST_F(DashboardViewTest, TheStageStacksBelowAnInnerWidthOf570)
{
    // Side margins of 16 below 760 and the panel's 20 inside: 72 in all.
    struct Case {
        int windowWidth;
        bool sideBySide;
    };
    // These are the two window widths around the breakpoint: 641 less 72 leaves 569, which stacks,
    // and 642 less 72 leaves 570, which does not.
    for (const Case& c : {Case {641, false}, Case {642, true}}) {
        if (!stage)
            show({c.windowWidth, 800});
        else
            resize({c.windowWidth, 800});
        // From here on the local item hides the fixture's stage of the same name; the test for a
        // loaded stage above still means the fixture's.
        QQuickItem* stage = find("dashboard-connection-stage");
        QQuickItem* control = find("dashboard-connection-control");
        QQuickItem* column = find("dashboard-connection-column");
        ASSERT_TRUE(stage && control && column);
        EXPECT_DOUBLE_EQ(stage->property("innerWidth").toDouble(), c.windowWidth - 72.0);
        const QRectF controlBox = testing_support::sceneBox(control);
        const QRectF columnBox = testing_support::sceneBox(column);
        if (c.sideBySide) {
            EXPECT_NEAR(columnBox.left() - controlBox.right(), 28, 1);
            // 4 : 5 of the width left by the gap.
            EXPECT_NEAR(controlBox.width() / columnBox.width(), 0.8, 0.02);
        } else {
            EXPECT_NEAR(columnBox.top() - controlBox.bottom(), 14, 1);
            EXPECT_NEAR(controlBox.width(), columnBox.width(), 1);
        }
    }
}

TEST_F(DashboardViewTest, TheControlIsFortyPercentOfTheWindowWithin210And290)
{
    show({1000, 400});
    for (const auto& [height, expected] : {std::pair {400, 210.0}, std::pair {600, 240.0}, std::pair {1000, 290.0}}) {
        // The window is resized for each row, so the control has to follow the height of a page
        // that is already open.
        resize({1000, height});
        EXPECT_DOUBLE_EQ(find("dashboard-connection-control")->height(), expected) << height;
    }
}

TEST_F(DashboardViewTest, TheStatusCardAndTheRouteModeControlFollowTheState)
{
    // Global routing is set before the page loads, so the tooltip is checked as the page first
    // shows it.
    fakes.settings->global = true;
    show({1000, 800});
    EXPECT_EQ(text("dashboard-status-headline"), "Disconnected");
    EXPECT_EQ(text("dashboard-status-line"), "Connect");
    EXPECT_EQ(
        find("route-mode-info")->property("tooltip").toString(), QString::fromUtf8("Routing Mode · Global Routing"));
    EXPECT_TRUE(find("route-mode-info")->isEnabled());
    fakes.tunnel->set("STARTED");
    settle();
    EXPECT_EQ(text("dashboard-status-headline"), "Connected");
    EXPECT_EQ(find("dashboard-connect-button")->property("label").toString(), "Connected");
    EXPECT_TRUE(find("dashboard-connect-button")->isEnabled());
}

TEST_F(DashboardViewTest, TheGuestCardAndTheUsageLineShowOnlyWhenTheyApply)
{
    struct Case {
        bool guest;
        bool usage;
        bool overQuota;
    };
    // The rows cover neither element, both within the quota, and both over it, where the usage
    // line has to stay visible.
    for (const Case& c : {Case {false, false, false}, Case {true, true, false}, Case {true, true, true}}) {
        fakes.api->guest = c.guest;
        fakes.api->usageWarning = c.usage;
        fakes.api->overQuota = c.overQuota;
        fakes.api->used = 12;
        fakes.api->cap = 100;
        // The first row is in place when the page loads; the later ones reach a page that is
        // already open.
        if (!stage)
            show({1000, 800});
        // Writing the fake's fields sends no signal, so the change is announced by hand for the
        // page to read them again.
        Q_EMIT fakes.api->changed();
        settle();
        EXPECT_EQ(shown("dashboard-guest-card"), c.guest);
        EXPECT_EQ(shown("dashboard-usage-line"), c.usage);
        if (c.usage) {
            EXPECT_EQ(text("dashboard-usage-text"), "Monthly Usage Limit: 12G/100G");
        }
    }
}

TEST_F(DashboardViewTest, OverTheQuotaTheUsageLineIsInTheThemesErrorColour)
{
    fakes.api->usageWarning = true;
    fakes.api->overQuota = true;
    fakes.api->used = 120;
    fakes.api->cap = 100;
    // The first round loads the page in the light theme and the second changes the theme under the
    // open page, so the colour has to follow the switch.
    for (const bool dark : {false, true}) {
        quick_testing::showTheme(dark);
        if (!stage)
            show({1000, 800});
        settle();
        ASSERT_TRUE(shown("dashboard-usage-text"));
        EXPECT_EQ(find("dashboard-usage-text")->property("color").value<QColor>(),
            quorval::ThemeState::instance().colors().error)
            << dark;
        quick_testing::saveForLooking(stage->grab(),
            dark ? QStringLiteral("dashboard_over_quota_dark.png") : QStringLiteral("dashboard_over_quota_light.png"));
    }
    // The theme state is one shared instance, so the light theme is put back for whatever runs
    // next.
    quick_testing::showTheme(false);
}

// The pull-down's indicator spins while the refresh's server load is on its
// way and stops once the refresh has ended.
TEST_F(DashboardViewTest, APullKeepsTheIndicatorUntilTheRefreshHasEnded)
{
    show({1000, 800});
    // Opening the page may already have loaded servers, so the pull is measured against this
    // count.
    const int loadsBefore = fakes.api->serverLoads;
    fakes.api->serversGate = quorval::Deferred<bool>();
    QWindow& window = stage->window();
    // At the page's side margin, where only the page takes the drag.
    const QPoint from(8, 120);
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    // The drag covers 500 pixels in steps of 10 with short pauses, so that it arrives as a
    // movement and not as a single jump.
    for (int step = 1; step <= 50; ++step) {
        QTest::mouseMove(&window, from + QPoint(0, step * 10));
        QTest::qWait(8);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(0, 500));
    ASSERT_TRUE(testing_support::waitUntil([&] { return fakes.api->serverLoads == loadsBefore + 1; }));
    settle();
    EXPECT_TRUE(screen()->property("refreshing").toBool());
    // The configuration has not been asked for yet: the refresh waits for the server list first,
    // and the fetch is counted only after the gate opens.
    EXPECT_EQ(fakes.api->fetchNows, 0);

    fakes.api->serversGate->resolve(true);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen()->property("refreshing").toBool(); }));
    EXPECT_EQ(fakes.api->fetchNows, 1);
    EXPECT_EQ(fakes.api->refreshes, 1);
}

TEST_F(DashboardViewTest, TheZoneTileShowsSmartSelectionOrTheChosenZone)
{
    show({1000, 800});
    EXPECT_EQ(text("dashboard-zone-name"), "Smart Selection");
    EXPECT_TRUE(shown("dashboard-latency-badge"));
    fakes.api->autoNode = false;
    fakes.api->nodeName = "Germany";
    Q_EMIT fakes.api->changed();
    settle();
    EXPECT_EQ(text("dashboard-zone-name"), "Germany");
    // The two code points are the regional indicators D and E, which together form the German
    // flag.
    EXPECT_EQ(text("dashboard-zone-flag"), QString::fromUtf16(u"\U0001F1E9\U0001F1EA"));
    EXPECT_FALSE(shown("dashboard-latency-badge"));
}

TEST_F(DashboardViewTest, TheLatencyBadgeShowsTheSignalItsBestTimeEarns)
{
    show({1000, 800});
    QQuickItem* badge = find("dashboard-latency-badge");
    ASSERT_TRUE(badge);
    struct Case {
        const char* what;
        QVariant bestMs;
        int done;
        const char* glyph;
        const char* text;
    };
    // The badge shows a tenth of the best time without decimals: 2500 gives 250 ms, 2001 gives 200
    // ms and 234 gives 23 ms. With no best time the text is empty. Two rows have only one of three
    // servers done, so a result shows before the test is complete.
    const Case cases[] = {
        {"no server answered", QVariant(), 3, "cellular-off", ""},
        {"slow", 2500, 1, "one-bar", "250 ms"},
        {"just slow", 2001, 3, "one-bar", "200 ms"},
        {"good", 234, 1, "full", "23 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap progress {{"total", 3}, {"done", c.done}};
        progress.insert(QStringLiteral("bestMs"), c.bestMs);
        // The progress is put straight on the badge, so no latency test has to produce these
        // times.
        badge->setProperty("progress", progress);
        settle();
        QQuickItem* icon = findItem(badge, QStringLiteral("latency-icon"));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->property("glyph").toString().toStdString(), c.glyph);
        EXPECT_EQ(findItem(badge, QStringLiteral("latency-text"))->property("text").toString().toStdString(), c.text);
    }
}

TEST_F(DashboardViewTest, TheLogSectionShowsOnlyOnceUnlocked)
{
    // A log line exists from the start, so the section is hidden because it is locked and not
    // because it is empty.
    fakes.tunnel->lines.append({"[I] up"});
    show({1000, 800});
    EXPECT_FALSE(shown("dashboard-logs-heading"));
    EXPECT_FALSE(shown("dashboard-service-log"));

    fakes.settings->logsShown = true;
    fakes.tunnel->lines.clear();
    Q_EMIT fakes.settings->changed();
    settle();
    EXPECT_TRUE(shown("dashboard-logs-heading"));
    EXPECT_TRUE(shown("dashboard-service-log"));
    // The heading was already visible with the section closed; opening it now reveals the
    // empty-log text, as the lines were cleared above.
    state()->toggleLogs();
    settle();
    EXPECT_TRUE(shown("dashboard-no-logs"));
    EXPECT_EQ(text("dashboard-no-logs"), "No logs yet");
    EXPECT_EQ(text("dashboard-log-count"), "0 log entries");
    EXPECT_TRUE(shown("dashboard-copy-logs"));
}

// Idle means no frames: nothing on the dashboard animates once the tunnel
// has settled and the latency test is over (here every server answers at
// once, without a host to measure).
TEST_F(DashboardViewTest, NothingIsDrawnWhileIdleConnectedOrDisconnected)
{
    fakes.api->serverList = {QVariantMap {{"country", "DE"}}};
    show({1000, 800});
    for (const char* status : {"STOPPED", "STARTED"}) {
        fakes.tunnel->set(status);
        // The label's cross-fade and the pose's switch run out first.
        QElapsedTimer settleTimer;
        settleTimer.start();
        while (settleTimer.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        int frames = 0;
        // Counting begins only after the settling time, so the frames of the closing transitions
        // are left out.
        const auto counting = QObject::connect(&stage->window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        QElapsedTimer idle;
        idle.start();
        // Each status is watched for ten seconds of real time, so with the settling time the two
        // rounds take about 23 seconds.
        while (idle.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // The counter lives only for this round while the window lives on, so the connection must
        // end before the counter goes out of scope.
        QObject::disconnect(counting);
        EXPECT_EQ(frames, 0) << status;
    }
}

} // namespace
