// The layout metrics against the worked numbers of the design.

#include "core/services/responsive.h"
#include "core/view_loader.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using quorval::DeviceType;
using quorval::EdgeInsets;
using quorval::Responsive;
using quorval::ResponsiveMetrics;
using quorval::ScreenSize;

// The expected values are rounded to three decimals, so 13.333 has to match 13.3333; their gap of
// about 0.0003 stays inside this tolerance.
constexpr double kTolerance = 0.001;

// A window width with both classes it has to fall into; the height is left out because the test
// supplies several of its own.
struct ClassCase {
    double width;
    DeviceType type;
    ScreenSize size;
};

class ResponsiveClassTest : public ::testing::TestWithParam<ClassCase> { };

TEST_P(ResponsiveClassTest, WidthGivesDeviceAndScreenClass)
{
    const ClassCase& c = GetParam();
    // The height plays no part.
    for (double height : {300.0, 900.0, 2000.0}) {
        const auto m = ResponsiveMetrics::forWindow({c.width, height});
        EXPECT_EQ(quorval::toString(m.deviceType), quorval::toString(c.type)) << c.width << "x" << height;
        EXPECT_EQ(quorval::toString(m.screenSize), quorval::toString(c.size)) << c.width << "x" << height;
        // Each flag converts to 0 or 1, so a sum of 1 means that exactly one device class holds,
        // with neither a gap nor an overlap between them.
        EXPECT_EQ(int(m.isMobile()) + int(m.isTablet()) + int(m.isDesktop()), 1);
    }
}

// The widths come in pairs on either side of a boundary: 359/360, 411/412, 599/600, 839/840 and
// 1199/1200. The lower bound belongs to the larger class. The device type changes only at 600 and
// 1200, while the screen size changes at all five.
INSTANTIATE_TEST_SUITE_P(Boundaries, ResponsiveClassTest,
    ::testing::Values(ClassCase {359, DeviceType::mobile, ScreenSize::compact},
        ClassCase {360, DeviceType::mobile, ScreenSize::small}, ClassCase {411, DeviceType::mobile, ScreenSize::small},
        ClassCase {412, DeviceType::mobile, ScreenSize::medium},
        ClassCase {599, DeviceType::mobile, ScreenSize::medium}, ClassCase {600, DeviceType::tablet, ScreenSize::large},
        ClassCase {839, DeviceType::tablet, ScreenSize::large}, ClassCase {840, DeviceType::tablet, ScreenSize::xlarge},
        ClassCase {1199, DeviceType::tablet, ScreenSize::xlarge},
        ClassCase {1200, DeviceType::desktop, ScreenSize::xxlarge}),
    [](const ::testing::TestParamInfo<ClassCase>& info) {
        // The width alone names a case, as in Width359, so two rows of the same width would clash.
        return "Width" + std::to_string(static_cast<int>(info.param.width));
    });

TEST(ResponsiveTest, TextFormsNameTheValue)
{
    EXPECT_EQ(quorval::toString(DeviceType::tablet), "DeviceType.tablet");
    EXPECT_EQ(quorval::toString(ScreenSize::xxlarge), "ScreenSize.xxlarge");
}

TEST(ResponsiveTest, OrientationAndLandscapePhone)
{
    // A square window does not count as landscape; the width has to exceed the height.
    EXPECT_FALSE(ResponsiveMetrics::forWindow({500, 500}).isLandscape());
    const auto phone = ResponsiveMetrics::forWindow({560, 300});
    EXPECT_TRUE(phone.isLandscape());
    EXPECT_TRUE(phone.isLandscapePhone());
    // This window is landscape too, but its width of 1000 makes it a tablet, so being wider than
    // high is not enough for a landscape phone.
    EXPECT_FALSE(ResponsiveMetrics::forWindow({1000, 700}).isLandscapePhone());
}

// One row per window of the worked examples; NAN where the example says
// nothing.
struct WorkedCase {
    double width;
    double height;
    // The user's text scale; of the values checked here, the rows vary it only for the font and
    // text sizes.
    double textScale;
    double scaleFactor;
    double scale10;
    double font14;
    double icon20;
    double padding16;
    double symmetricH16;
    double symmetricV8;
    // The result of textSize(14, 1.3), where the second argument caps how far the text scale may
    // enlarge the text.
    double text14Max13;
    double spacingUnit;
};

void expectNear(double actual, double expected, const char* what)
{
    // NaN is near no number, so an unstated value has to be skipped here; passing it to
    // EXPECT_NEAR would fail the row.
    if (!std::isnan(expected)) {
        EXPECT_NEAR(actual, expected, kTolerance) << what;
    }
}

class ResponsiveWorkedTest : public ::testing::TestWithParam<WorkedCase> { };

// Computes one set of metrics per row and checks each helper against its column. The label given
// to expectNear is what tells the columns apart when one fails.
TEST_P(ResponsiveWorkedTest, HelpersGiveTheDesignNumbers)
{
    const WorkedCase& c = GetParam();
    const auto m = ResponsiveMetrics::forWindow({c.width, c.height}, c.textScale);
    expectNear(m.scaleFactor, c.scaleFactor, "scale factor");
    expectNear(m.scale(10), c.scale10, "scale(10)");
    expectNear(m.fontSize(14), c.font14, "fontSize(14)");
    expectNear(m.iconSize(20), c.icon20, "iconSize(20)");
    // Only the left side is compared, as the row has a single number for it;
    // InsetsAndRadiusFollowScale checks that all four sides agree.
    expectNear(m.padding(16).left, c.padding16, "padding(16)");
    expectNear(m.symmetricPadding(16, 8).left, c.symmetricH16, "symmetricPadding(16, 8) horizontal");
    expectNear(m.symmetricPadding(16, 8).top, c.symmetricV8, "symmetricPadding(16, 8) vertical");
    expectNear(m.textSize(14, 1.3), c.text14Max13, "textSize(14, 1.3)");
    expectNear(m.spacingUnit, c.spacingUnit, "spacing unit");
}

// Keeps the rows below short enough to read as a table; expectNear skips these entries.
constexpr double n = NAN;

// In the text scale rows the font size shrinks as the scale grows. On the 390 wide phone at 1.5 it
// is 14 * 1.2 / 1.5 = 11.2, so the enlarged text comes to 11.2 * 1.5 = 16.8, the same total as at
// scale 1.3. textSize(14, 1.3) then gives 11.2 * 1.3 = 14.56, because 1.5 is capped at 1.3. On the
// 1920 wide desktop both columns are 16.8 * 1.2 / 1.5 = 13.44.
INSTANTIATE_TEST_SUITE_P(Examples, ResponsiveWorkedTest,
    ::testing::Values(
        // Phone at the reference size.
        WorkedCase {390, 844, 1.0, 1.0, 10, 14, 18, 16, n, n, n, 3.9},
        // Small phone: the smaller ratio 0.758 clamped up.
        WorkedCase {320, 640, 1.0, 0.85, 8.5, 11.9, 14.45, n, n, n, n, n},
        // Landscape phone.
        WorkedCase {560, 300, 1.0, 0.85, 7.65, 14, 14.45, 9.792, 11.016, 4.284, n, n},
        // Landscape tablet: 0.8375 clamped up.
        WorkedCase {1000, 700, 1.0, 0.9, 9, 12.6, 18, n, n, n, n, n},
        // Desktop: the font at its 1.2 upper bound.
        WorkedCase {1920, 1080, 1.0, 4.0 / 3.0, 13.333, 16.8, 26.667, 21.333, n, n, n, n},
        // Small desktop: paddings never go below the design value.
        WorkedCase {1280, 720, 1.0, n, 8.889, n, n, 16, 16, 8, n, n},
        // Large text: the desktop ignores the text scale in textSize.
        WorkedCase {1920, 1080, 1.5, n, n, 13.44, n, n, n, n, 13.44, n},
        WorkedCase {390, 844, 1.5, n, n, 11.2, n, n, n, n, 14.56, n},
        WorkedCase {390, 844, 1.3, n, n, 14 * 1.2 / 1.3, n, n, n, n, 16.8, n}),
    [](const ::testing::TestParamInfo<WorkedCase>& info) {
        const WorkedCase& c = info.param;
        // The text scale is part of the name because the 390x844 window appears with three of
        // them, for example 390x844Text130. Rounding keeps a product that lands just under a whole
        // number from being cut to the number below.
        return std::to_string(static_cast<int>(c.width)) + "x" + std::to_string(static_cast<int>(c.height)) + "Text"
            + std::to_string(static_cast<int>(std::lround(c.textScale * 100)));
    });

TEST(ResponsiveTest, InsetsAndRadiusFollowScale)
{
    // This window has the scale factor 0.85, so 16 becomes 13.6 on every side and a radius of 12
    // becomes 10.2.
    const auto m = ResponsiveMetrics::forWindow({320, 640});
    const EdgeInsets all = m.padding(16);
    for (double side : {all.left, all.top, all.right, all.bottom})
        EXPECT_NEAR(side, 13.6, kTolerance);
    // The arguments run left, top, right, bottom. Four different values show a swapped side: 10,
    // 0, 20 and 4 become 8.5, 0, 17 and 3.4.
    const EdgeInsets only = m.paddingOnly(10, 0, 20, 4);
    EXPECT_NEAR(only.left, 8.5, kTolerance);
    EXPECT_NEAR(only.top, 0, kTolerance);
    EXPECT_NEAR(only.right, 17, kTolerance);
    EXPECT_NEAR(only.bottom, 3.4, kTolerance);
    EXPECT_NEAR(m.radius(12), 10.2, kTolerance);
    // The named sizes are compared with fontSize() and not with fixed numbers, which ties caption
    // to 12 and body to 14 whatever the window.
    EXPECT_NEAR(m.captionFontSize(), m.fontSize(12), kTolerance);
    EXPECT_NEAR(m.bodyFontSize(), m.fontSize(14), kTolerance);
}

TEST(ResponsiveTest, StaticHelpersReadTheLatestInit)
{
    // The static helpers share one state across the process, so a window set by an earlier test
    // has to be cleared before the uninitialised case can be seen.
    Responsive::resetForTesting();
    EXPECT_FALSE(Responsive::initialised());
    // Before any window every helper gives its design size back.
    EXPECT_NEAR(Responsive::scale(10), 10, kTolerance);
    Responsive::init({320, 640}, 1.0);
    EXPECT_NEAR(Responsive::scale(10), 8.5, kTolerance);
    // A second init replaces the first reading completely: the factor goes from 0.85 to 1920 /
    // 1440, and the device class follows.
    Responsive::init({1920, 1080}, 1.0);
    EXPECT_NEAR(Responsive::scale(10), 13.333, kTolerance);
    EXPECT_TRUE(Responsive::current().isDesktop());
    // Leaves no window behind for tests that run later in the same process.
    Responsive::resetForTesting();
}

// Loads a small item whose properties are bound to the metrics, then resizes its window and reads
// the properties back. No event loop runs between a resize and the reads, so the bindings have to
// update during the resize itself.
TEST(ResponsiveTest, QmlBindingsFollowTheWindowSize)
{
    Responsive::resetForTesting();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quorval.Core\n"
                      "Item {\n"
                      "  property real scaled: Responsive.metrics.scale(10)\n"
                      "  property real gap: Responsive.metrics.symmetricPadding(16, 8).top\n"
                      "  property bool mobile: Responsive.isMobile\n"
                      "}",
        QUrl());
    quorval::LoadedView view = quorval::createView(component);
    ASSERT_TRUE(view) << view.error.toStdString();
    // From here the test owns the item. setParentItem below only places it in the window's scene
    // and does not hand over ownership.
    std::unique_ptr<QQuickItem> item = std::move(view.object);

    QQuickWindow window;
    window.resize(390, 844);
    item->setParentItem(window.contentItem());
    EXPECT_NEAR(item->property("scaled").toDouble(), 10, kTolerance);
    EXPECT_TRUE(item->property("mobile").toBool());

    window.resize(1920, 1080);
    EXPECT_NEAR(item->property("scaled").toDouble(), 13.333, kTolerance);
    // The gap is 8 * 1920 / 1440 = 10.667, which shows that insets returned to QML follow the
    // resize as plain numbers do.
    EXPECT_NEAR(item->property("gap").toDouble(), 8 * 1920.0 / 1440, kTolerance);
    EXPECT_FALSE(item->property("mobile").toBool());
    // The window's reading is the one the C++ helpers see too.
    EXPECT_NEAR(Responsive::scale(10), 13.333, kTolerance);

    // The text scale leaves layout scaling alone and acts on fonts only: scale(10) stays at
    // 13.333, while fontSize(14) drops from 16.8 to 16.8 * 1.2 / 1.5 = 13.44.
    Responsive::setTextScale(1.5);
    EXPECT_NEAR(item->property("scaled").toDouble(), 13.333, kTolerance);
    EXPECT_NEAR(Responsive::fontSize(14), 13.44, kTolerance);
    // Locals are destroyed in reverse order, which would take the window down before the item.
    // Resetting here destroys the item, and its bindings, while the window and the engine still
    // exist.
    item.reset();
    Responsive::resetForTesting();
}

} // namespace
