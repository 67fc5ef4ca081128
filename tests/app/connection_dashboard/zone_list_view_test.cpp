// The server picker's list in a window too short for all of it: the wheel,
// the keys and the opening position reach every zone, and a zone none of
// whose servers is in service cannot be picked.

#include "app/shell_navigation/quick_stage.h"
#include "connection/dashboard/dashboard_screen.h"
#include "core/services/responsive_metrics.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "dashboard_view_defaults.h"
#include "fake_dashboard_services.h"
#include "support/list_view_checks.h"
#include "support/quick_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFont>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using dashboard_testing::FakeDashboard;
using quick_testing::QuickStage;
using quorval::DashboardScreen;
using testing_support::sceneBox;

namespace {

// Nine zones: in English "United States" comes last.
const char* const kZones[] = {
    "Japan", "Germany", "United States", "Canada", "Australia", "Singapore", "Sweden", "United Kingdom", "Netherlands"};

QVariantList nineZones(const QString& maintenance = {})
{
    QVariantList servers;
    for (const char* zone : kZones) {
        const QString name = QString::fromLatin1(zone);
        servers.append(QVariantMap {{QStringLiteral("country"), name},
            {QStringLiteral("status"),
                name == maintenance ? QStringLiteral("maintenance") : QStringLiteral("active")}});
    }
    return servers;
}

class ZoneListViewTest : public ::testing::Test {
protected:
    FakeDashboard fakes;
    std::optional<dashboard_testing::DashboardViewDefaults> defaults;
    std::unique_ptr<QuickStage> stage;
    quint64 wheelTime = 1000;

    void SetUp() override
    {
        quorval::registerQmlTypes();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        defaults.emplace(fakes);
        fakes.api->serverList = nineZones(QStringLiteral("Canada"));
    }
    void TearDown() override
    {
        stage.reset();
        defaults.reset();
    }

    // The picker in a short window, with its rows drawn.
    void open(QSize size = {480, 420}, const QString& firstZone = QStringLiteral("zone-Australia"))
    {
        stage = std::make_unique<QuickStage>(QUrl::fromLocalFile(QStringLiteral(ZONE_LIST_STAGE_QML)), size);
        ASSERT_TRUE(stage->item());
        auto* dashboard = stage->item()->property("dashboard").value<DashboardScreen*>();
        ASSERT_TRUE(dashboard);
        dashboard->attachToWindow(&stage->window());
        ASSERT_TRUE(testing_support::waitUntil([&] { return dashboard->hasApi(); }));
        stage->item()->setProperty("open", true);
        ASSERT_TRUE(testing_support::waitUntil([&] { return stage->inWindow(firstZone); }));
        testing_support::spin(std::chrono::milliseconds(50));
    }
    QQuickItem* list() const { return stage->inWindow(QStringLiteral("zone-list")); }
    QQuickItem* row(const char* zone) const { return stage->inWindow(QStringLiteral("zone-") + QLatin1String(zone)); }
    // Inside the list's visible box, give or take the pixel a fractional
    // row position rounds to.
    bool inView(const char* zone) const
    {
        const QQuickItem* item = row(zone);
        return item && item->isVisible() && sceneBox(list()).adjusted(0, -1, 0, 1).contains(sceneBox(item));
    }
    void wheelDown()
    {
        const QPointF at = sceneBox(list()).center();
        QWheelEvent event(at, stage->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // The list's speed comes from the time between notches.
        wheelTime += 100;
        event.setTimestamp(wheelTime);
        QCoreApplication::sendEvent(&stage->window(), &event);
        testing_support::spin(std::chrono::milliseconds(30));
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(&stage->window(), key);
        testing_support::spin(std::chrono::milliseconds(10));
    }
    bool picked(const QString& zone) const
    {
        return fakes.api->selectionCalls.contains(QStringLiteral("setName:") + zone);
    }
};

TEST_F(ZoneListViewTest, TheWheelReachesTheLastOfNineZonesInAShortWindow)
{
    open();
    ASSERT_FALSE(inView("United States"));
    for (int turn = 0; turn < 30 && !inView("United States"); ++turn)
        wheelDown();
    ASSERT_TRUE(inView("United States"));
    stage->click(row("United States"));
    EXPECT_TRUE(picked(QStringLiteral("United States")));
}

TEST_F(ZoneListViewTest, TheArrowKeysWalkToTheLastZoneAndEnterPicksIt)
{
    open();
    // The keys go to the list from its first frame on.
    ASSERT_TRUE(testing_support::waitUntil([&] { return list()->hasActiveFocus(); }));
    // Smart Selection, then the nine zones.
    for (int step = 0; step < 9; ++step)
        key(Qt::Key_Down);
    // The list brings its current row into view at its next polish.
    EXPECT_TRUE(testing_support::waitUntil([&] { return inView("United States"); }));
    key(Qt::Key_Return);
    EXPECT_TRUE(picked(QStringLiteral("United States")));
}

TEST_F(ZoneListViewTest, ThePickerOpensWithTheChosenZoneInView)
{
    fakes.api->autoNode = false;
    fakes.api->nodeName = QStringLiteral("United States");
    open();
    EXPECT_TRUE(inView("United States"));
    EXPECT_EQ(list()->property("currentIndex").toInt(), 9);
}

// Read halfway down a long list, the reader keeps the place across a
// refresh that changes one zone, none or adds one, the latency answers,
// another language and another theme.
TEST_F(ZoneListViewTest, TheListKeepsItsPlaceAcrossRefreshesLanguagesAndThemes)
{
    QVariantList& servers = fakes.api->serverList;
    servers.clear();
    for (int i = 0; i < 200; ++i)
        servers.append(QVariantMap {{QStringLiteral("country"), QStringLiteral("Zone %1").arg(i, 3, 10, QChar('0'))},
            {QStringLiteral("status"), QStringLiteral("active")}});
    const auto refresh = [this](std::function<void(QVariantList&)> change) {
        return [this, change](int) {
            change(fakes.api->serverList);
            Q_EMIT fakes.api->changed();
        };
    };
    const testing_support::ListStep cases[] = {
        {"a refresh with one zone under maintenance", refresh([](QVariantList& list) {
             list[101] = QVariantMap {{QStringLiteral("country"), QStringLiteral("Zone 101")},
                 {QStringLiteral("status"), QStringLiteral("maintenance")}};
         })},
        {"a refresh that changes nothing", refresh([](QVariantList&) {})},
        {"a refresh with a new zone at the end", refresh([](QVariantList& list) {
             list.append(QVariantMap {{QStringLiteral("country"), QStringLiteral("Zone 999")}});
         })},
        {"Chinese", [this](int) { stage->item()->setProperty("locale", QStringLiteral("zh")); }},
        {"Arabic", [this](int) { stage->item()->setProperty("locale", QStringLiteral("ar")); }},
        {"the dark theme", [](int) { quick_testing::showTheme(true); }},
        {"the light theme", [](int) { quick_testing::showTheme(false); }},
    };
    open({480, 420}, QStringLiteral("zone-Zone 000"));
    // The latency pass of the opening answers at once for servers without
    // an address.
    testing_support::spin(std::chrono::milliseconds(200));
    testing_support::scrollToRow(list(), 100);
    // Row 100 of the list: Smart Selection is row 0.
    const QString zone = QStringLiteral("zone-");
    ASSERT_EQ(testing_support::placeOf(list(), zone).topName, "zone-Zone 099");
    testing_support::expectKeepsPlaceThrough(list(), zone, cases);
    // The zone under maintenance shows it.
    ASSERT_TRUE(row("Zone 101"));
    EXPECT_DOUBLE_EQ(row("Zone 101")->opacity(), 0.4);
}

// All of Canada's servers are under maintenance: the configuration has no
// outbound for it, so the row says why and a tap or Enter changes nothing.
// A zone row's flag, its selection glyph and its latency badge's spinner
// follow the layout metrics of the window, and the badge stands 8 from the
// glyph.
TEST_F(ZoneListViewTest, ARowsFlagGlyphAndSpinnerScaleAndTheBadgeStandsEightFromTheGlyph)
{
    for (const QSize size : {QSize(480, 900), QSize(1300, 900)}) {
        SCOPED_TRACE(size.width());
        open(size);
        const auto metrics = quorval::ResponsiveMetrics::forWindow(size);
        QQuickItem* germany = row("Germany");
        ASSERT_TRUE(germany);
        QQuickItem* flag = testing_support::findItem(germany, QStringLiteral("zone-flag"));
        QQuickItem* choice = testing_support::findItem(germany, QStringLiteral("zone-choice"));
        QQuickItem* badge = testing_support::findItem(germany, QStringLiteral("latency-badge"));
        QQuickItem* spinner = testing_support::findItem(germany, QStringLiteral("latency-spinner"));
        ASSERT_TRUE(flag && choice && badge && spinner);
        EXPECT_NEAR(flag->property("font").value<QFont>().pixelSize(), metrics.fontSize(24), 1.0);
        EXPECT_NEAR(choice->width(), metrics.iconSize(24), 1e-6);
        EXPECT_NEAR(spinner->width(), metrics.scale(12), 1e-6);
        EXPECT_NEAR(sceneBox(choice).left() - sceneBox(badge).right(), 8.0, 1e-6);
        stage.reset();
    }
}

TEST_F(ZoneListViewTest, AZoneWithNoServerInServiceIsFadedWithItsReasonAndTakesNoPick)
{
    open({480, 900});
    QQuickItem* canada = row("Canada");
    ASSERT_TRUE(canada);
    EXPECT_DOUBLE_EQ(canada->opacity(), 0.4);
    EXPECT_EQ(testing_support::findItem(canada, QStringLiteral("zone-count"))->property("text").toString(),
        QStringLiteral("Under maintenance"));
    EXPECT_EQ(testing_support::findItem(row("Germany"), QStringLiteral("zone-count"))->property("text").toString(),
        QStringLiteral("51 servers available"));
    stage->click(canada);
    // Enter on the row the click made current.
    key(Qt::Key_Return);
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(fakes.api->selectionCalls.isEmpty());
    EXPECT_EQ(fakes.api->getConfigs, 0);
}

} // namespace
