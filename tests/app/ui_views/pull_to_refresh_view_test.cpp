// PullToRefresh around a real list, driven by mouse drags: the strip opens
// at the list's top without the list moving, the list keeps its own drag
// elsewhere, a QML reload that returns a promise or throws, and the dark
// strip with its logo as the window draws them.

#include "app/shell_navigation/quick_stage.h"

#include "app/core/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using quick_testing::QuickStage;
using namespace std::chrono_literals;

namespace {

const QUrl kStage = QUrl::fromLocalFile(QStringLiteral(VIEWS_FIXTURES "/PullListStage.qml"));

class PullToRefreshViewTest : public ::testing::Test {
protected:
    void SetUp() override { quick_testing::showTheme(false); }
    void TearDown() override { quick_testing::showTheme(false); }

    // A press at `from`, moves in small steps by `dy`, and a release
    // unless asked to hold on.
    static void drag(QWindow& window, QPoint from, int dy, bool release = true)
    {
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        const int steps = std::max(1, std::abs(dy) / 10);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(&window, from + QPoint(0, dy * i / steps));
            QTest::qWait(8);
        }
        if (release)
            QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(0, dy));
    }

    static qreal offsetOf(QQuickItem* pull)
    {
        return pull->property("pullState").value<QObject*>()->property("dragOffset").toReal();
    }
    static bool refreshingOf(QQuickItem* pull)
    {
        return pull->property("pullState").value<QObject*>()->property("isRefreshing").toBool();
    }
};

} // namespace

TEST_F(PullToRefreshViewTest, APullAtTheTopOpensTheStripAndTheListStaysPut)
{
    QuickStage stage(kStage, {420, 640});
    ASSERT_TRUE(stage.item());
    auto* pull = stage.find("pull");
    auto* list = stage.find("pull-list");
    ASSERT_TRUE(pull && list);
    stage.grab();

    drag(stage.window(), {200, 120}, 300, false);
    EXPECT_NEAR(offsetOf(pull), 145, 6);
    EXPECT_EQ(list->property("contentY").toReal(), 0);
    // The content moved down with the strip, its size unchanged.
    auto* content = stage.find("pull-to-refresh-content");
    EXPECT_EQ(content->y(), offsetOf(pull));
    EXPECT_EQ(content->height(), 640);
    quick_testing::saveForLooking(stage.grab(20ms), QStringLiteral("pull_pulling_light.png"));

    QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, {200, 420});
    ASSERT_TRUE(testing_support::waitUntil([&] { return stage.item()->property("refreshes").toInt() == 1; }));
    EXPECT_TRUE(refreshingOf(pull));
    // The strip eases back to where it holds while refreshing.
    EXPECT_TRUE(testing_support::waitUntil([&] { return std::abs(offsetOf(pull) - 100) < 0.5; }));
    EXPECT_NEAR(offsetOf(pull), 100, 0.5);
    quick_testing::saveForLooking(stage.grab(), QStringLiteral("pull_refreshing_light.png"));

    QMetaObject::invokeMethod(stage.item(), "finishRefresh");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !refreshingOf(pull); }));
    EXPECT_EQ(offsetOf(pull), 0);
    EXPECT_EQ(stage.item()->property("refreshes").toInt(), 1);
}

TEST_F(PullToRefreshViewTest, TheListKeepsItsOwnDragAndAScrolledListNeverOpensTheStrip)
{
    QuickStage stage(kStage, {420, 640});
    ASSERT_TRUE(stage.item());
    auto* pull = stage.find("pull");
    auto* list = stage.find("pull-list");
    stage.grab();

    drag(stage.window(), {200, 560}, -400);
    EXPECT_TRUE(testing_support::waitUntil([&] { return list->property("contentY").toReal() > 200; }));
    const qreal scrolled = list->property("contentY").toReal();
    EXPECT_GT(scrolled, 200);
    EXPECT_EQ(offsetOf(pull), 0);

    // Down again, but not back to the top: the list scrolls, the strip
    // stays shut.
    list->setProperty("contentY", 800);
    QTest::qWait(20);
    drag(stage.window(), {200, 100}, 200);
    EXPECT_TRUE(testing_support::waitUntil([&] { return list->property("contentY").toReal() < 800; }));
    EXPECT_LT(list->property("contentY").toReal(), 800);
    EXPECT_GT(list->property("contentY").toReal(), 0);
    EXPECT_EQ(offsetOf(pull), 0);
    EXPECT_EQ(stage.item()->property("refreshes").toInt(), 0);
}

TEST_F(PullToRefreshViewTest, TouchPointsAreTrackedAndASecondFingerTakesOver)
{
    QuickStage stage(kStage, {420, 640});
    ASSERT_TRUE(stage.item());
    auto* pull = stage.find("pull");
    stage.grab();
    QPointingDevice* screen = QTest::createTouchDevice();
    QObject* pullState = pull->property("pullState").value<QObject*>();

    QTest::touchEvent(&stage.window(), screen).press(0, {200, 100});
    for (int y = 110; y <= 200; y += 10) {
        QTest::touchEvent(&stage.window(), screen).move(0, {200, y});
        QTest::qWait(5);
    }
    EXPECT_GT(offsetOf(pull), 30);
    const int first = pullState->property("activePointer").toInt();

    // A second finger: it is tracked from here, the first one's moves no
    // longer count.
    QTest::touchEvent(&stage.window(), screen).stationary(0).press(1, {300, 300});
    EXPECT_NE(pullState->property("activePointer").toInt(), first);
    const qreal held = offsetOf(pull);
    QTest::touchEvent(&stage.window(), screen).move(0, {200, 400}).stationary(1);
    EXPECT_EQ(offsetOf(pull), held);
    QTest::touchEvent(&stage.window(), screen).release(0, {200, 400}).release(1, {300, 300});
}

TEST_F(PullToRefreshViewTest, AThrowingReloadIsLoggedAndTheStripCloses)
{
    shell_testing::LogCapture log("quorval.shell.views");
    QuickStage stage(kStage, {420, 640});
    ASSERT_TRUE(stage.item());
    auto* pull = stage.find("pull");
    stage.item()->setProperty("failNext", true);
    stage.grab();

    drag(stage.window(), {200, 120}, 300);
    ASSERT_TRUE(testing_support::waitUntil([&] { return stage.item()->property("refreshes").toInt() == 1; }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !refreshingOf(pull); }));
    EXPECT_EQ(offsetOf(pull), 0);
    EXPECT_TRUE(log.contains("[PullToRefresh] Refresh failed:"));
    EXPECT_TRUE(log.contains("list reload failed"));
}

TEST_F(PullToRefreshViewTest, InTheDarkThemeTheStripIsDarkAndItsLogoIsDrawnWhilePullingAndRefreshing)
{
    quick_testing::showTheme(true);
    QuickStage stage(kStage, {420, 640});
    ASSERT_TRUE(stage.item());
    auto* pull = stage.find("pull");
    auto* strip = stage.find("pull-to-refresh-strip");
    auto* logo = stage.find("pull-to-refresh-logo-image");
    ASSERT_TRUE(pull && strip && logo);
    stage.grab();

    // The strip's top edge is the dark gradient's start, and the logo in
    // it is drawn from its picture, inside the strip.
    const auto expectDarkStripWithLogo = [&](const QImage& shot) {
        EXPECT_EQ(strip->height(), offsetOf(pull));
        EXPECT_TRUE(stage.find("pull-to-refresh-indicator")->isVisible());
        EXPECT_TRUE(logo->isVisible());
        EXPECT_TRUE(logo->property("loaded").toBool()) << "no logo picture";
        const QColor top = testing_support::colourAt(shot, {4, 0});
        EXPECT_TRUE(testing_support::closeColours(top, QColor(0x0D, 0x0D, 0x0D))) << top.name().toStdString();
        const QRectF logoBox = testing_support::sceneBox(logo);
        EXPECT_GE(logoBox.width(), 20);
        EXPECT_TRUE(testing_support::sceneBox(strip).contains(logoBox));
        EXPECT_GT(testing_support::coloursIn(shot, logoBox), 4) << "the logo is not drawn";
    };

    // Short of the trigger: the strip shows and closes again on release,
    // without a refresh.
    drag(stage.window(), {200, 120}, 200, false);
    EXPECT_NEAR(offsetOf(pull), 90, 6);
    const QImage pulling = stage.grab(20ms);
    expectDarkStripWithLogo(pulling);
    quick_testing::saveForLooking(pulling, QStringLiteral("pull_pulling_dark.png"));
    QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, {200, 320});
    ASSERT_TRUE(testing_support::waitUntil([&] { return offsetOf(pull) == 0; }));
    EXPECT_EQ(stage.item()->property("refreshes").toInt(), 0);

    // Past it: the strip holds while the reload runs.
    drag(stage.window(), {200, 120}, 300);
    ASSERT_TRUE(testing_support::waitUntil([&] { return stage.item()->property("refreshes").toInt() == 1; }));
    EXPECT_TRUE(testing_support::waitUntil([&] { return std::abs(offsetOf(pull) - 100) < 0.5; }));
    EXPECT_TRUE(refreshingOf(pull));
    EXPECT_NEAR(offsetOf(pull), 100, 0.5);
    const QImage refreshing = stage.grab();
    expectDarkStripWithLogo(refreshing);
    quick_testing::saveForLooking(refreshing, QStringLiteral("pull_refreshing_dark.png"));

    QMetaObject::invokeMethod(stage.item(), "finishRefresh");
    ASSERT_TRUE(testing_support::waitUntil([&] { return !refreshingOf(pull) && offsetOf(pull) == 0; }));
}

// The schemes set no tertiary colour: the pull's tertiary accent and its
// third shadow take the secondary colour, in either theme.
TEST_F(PullToRefreshViewTest, WithoutATertiaryColourTheAccentEndsOnTheSecondary)
{
    for (const bool dark : {false, true}) {
        quick_testing::showTheme(dark);
        const quorval::ColorScheme scheme = dark ? quorval::darkColorScheme() : quorval::lightColorScheme();
        QuickStage stage(kStage, {420, 640});
        ASSERT_TRUE(stage.item());
        auto* pull = stage.find("pull");
        stage.grab();
        QObject* pullState = pull->property("pullState").value<QObject*>();
        EXPECT_EQ(pullState->property("tertiary").value<QColor>(), scheme.secondary) << dark;

        // Pulled to the trigger and held: the accent has blended all the way.
        drag(stage.window(), {200, 100}, 400, false);
        EXPECT_EQ(pullState->property("progress").toReal(), 1.0);
        EXPECT_EQ(pullState->property("accentColor").value<QColor>(), scheme.secondary) << dark;
        const QVariantMap third = pullState->property("shadows").toList().at(2).toMap();
        QColor shadow = third.value(QStringLiteral("color")).value<QColor>();
        shadow.setAlpha(255);
        EXPECT_EQ(shadow, scheme.secondary) << dark;
        QTest::mouseRelease(&stage.window(), Qt::LeftButton, {}, {200, 500});
        ASSERT_TRUE(testing_support::waitUntil([&] { return stage.item()->property("refreshes").toInt() == 1; }));
        QMetaObject::invokeMethod(stage.item(), "finishRefresh");
        ASSERT_TRUE(testing_support::waitUntil([&] { return !refreshingOf(pull); }));
    }
}
