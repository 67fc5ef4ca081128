// The shared views: the motion curves of the entrance and view switch,
// the landing painter's gradient and lines, the page backdrop, the box
// shadow's blur, and the small views' rules.

#include "app/shell_navigation/quick_stage.h"

#include "core/services/responsive_metrics.h"
#include "ui/views/box_shadow.h"
#include "ui/views/entrance_animation.h"
#include "ui/views/landing_backdrop_painter.h"
#include "ui/views/motion_curves.h"
#include "ui/views/rounded_image.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <array>
#include <functional>

#include <gtest/gtest.h>

using quick_testing::QuickStage;
using quorval::EntranceAnimation;
using quorval::LandingBackdropPainter;
using quorval::ViewSwitchAnimation;
using namespace std::chrono_literals;

namespace {

const QUrl kBackdrops = QUrl::fromLocalFile(QStringLiteral(VIEWS_FIXTURES "/BackdropStage.qml"));
const QUrl kGallery = QUrl::fromLocalFile(QStringLiteral(VIEWS_FIXTURES "/ViewsGallery.qml"));

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override { quick_testing::showTheme(false); }
    void TearDown() override { quick_testing::showTheme(false); }
};

} // namespace

// A picture decoded ahead on a worker is the one a view would have decoded
// itself; a missing one stays missing either way.
TEST(RoundedImageTest, APrefetchedPictureIsTheOneDecodedInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(QColor(10, 120, 200, 128));
    const QString ahead = dir.filePath(QStringLiteral("ahead.png"));
    const QString inPlace = dir.filePath(QStringLiteral("in-place.png"));
    ASSERT_TRUE(picture.save(ahead) && picture.save(inPlace));

    const QString aheadUrl = QUrl::fromLocalFile(ahead).toString();
    quorval::RoundedImage::prefetch(aheadUrl);
    quorval::RoundedImage::prefetch(aheadUrl); // a second call starts nothing new
    const QImage prefetched = quorval::RoundedImage::decoded(aheadUrl);
    const QImage decoded = quorval::RoundedImage::decoded(QUrl::fromLocalFile(inPlace).toString());
    ASSERT_FALSE(prefetched.isNull());
    EXPECT_EQ(prefetched.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(prefetched, decoded);
    // Later views share the decoded picture.
    EXPECT_EQ(quorval::RoundedImage::decoded(aheadUrl).cacheKey(), prefetched.cacheKey());

    const QString missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))).toString();
    quorval::RoundedImage::prefetch(missing);
    EXPECT_TRUE(quorval::RoundedImage::decoded(missing).isNull());
}

TEST(MotionTest, CurvesMeetTheirControlPointsShape)
{
    using namespace quorval::curves;
    for (const QEasingCurve& curve : {easeOut, easeOutCubic, easeInOut}) {
        EXPECT_EQ(curve.valueForProgress(0), 0);
        EXPECT_EQ(curve.valueForProgress(1), 1);
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double value = curve.valueForProgress(i / 100.0);
            EXPECT_GE(value, last);
            last = value;
        }
    }
    EXPECT_NEAR(easeInOut.valueForProgress(0.5), 0.5, 1e-9);
    EXPECT_GT(easeOutCubic.valueForProgress(0.25), 0.6);
    EXPECT_EQ(quorval::intervalValue(0.1, 0.2, 0.8, easeOut), 0);
    EXPECT_EQ(quorval::intervalValue(0.9, 0.2, 0.8, easeOut), 1);
}

TEST(MotionTest, CurvesFollowTheirCubicAlongTheWholeRun)
{
    using namespace quorval::curves;
    // The cubic's y where its x is t, solved to 1e-9; the library solves it
    // more roughly, and a thousandth of a run is less than a pixel here.
    struct Case {
        const char* name;
        const QEasingCurve& curve;
        std::array<double, 5> values;
    };
    const std::array<double, 5> at = {0.1, 0.25, 0.5, 0.75, 0.9};
    const Case cases[] = {
        {"ease-out", easeOut, {0.160572, 0.378138, 0.684643, 0.906535, 0.982973}},
        {"ease-out cubic", easeOutCubic, {0.275687, 0.6003, 0.875094, 0.976024, 0.996627}},
        {"ease-in-out", easeInOut, {0.019722, 0.129162, 0.5, 0.870838, 0.980278}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(c.curve.valueForProgress(at[i]), c.values[i], 1e-3) << c.name << " at " << at[i];
    }
}

TEST(MotionTest, AFiveHundredMillisecondEntrance)
{
    auto at = [](double ms) { return ms / 500.0; };
    // Before 100 ms nothing has moved; at 300 ms the content is opaque
    // while it still slides; at 400 ms it is in place.
    EXPECT_EQ(EntranceAnimation::slideAt(at(0)), 0.2);
    EXPECT_EQ(EntranceAnimation::slideAt(at(99)), 0.2);
    EXPECT_LT(EntranceAnimation::slideAt(at(150)), 0.2);
    EXPECT_EQ(EntranceAnimation::fadeAt(at(0)), 0);
    EXPECT_GT(EntranceAnimation::fadeAt(at(100)), 0);
    EXPECT_LT(EntranceAnimation::fadeAt(at(299)), 1);
    EXPECT_EQ(EntranceAnimation::fadeAt(at(300)), 1);
    EXPECT_GT(EntranceAnimation::slideAt(at(300)), 0);
    EXPECT_EQ(EntranceAnimation::slideAt(at(400)), 0);
    // 800 ms: opaque at 480 ms.
    EXPECT_LT(EntranceAnimation::fadeAt(470.0 / 800), 1);
    EXPECT_EQ(EntranceAnimation::fadeAt(480.0 / 800), 1);

    EXPECT_EQ(ViewSwitchAnimation::slideAt(0), 1);
    EXPECT_EQ(ViewSwitchAnimation::slideAt(1), 0);
    EXPECT_EQ(ViewSwitchAnimation::fadeAt(1), 1);
    EXPECT_GT(ViewSwitchAnimation::fadeAt(0.5), 0.5);
}

TEST(LandingBackdropTest, ThirtyParallelLinesNoneStartingRightOf1900)
{
    const auto lines = LandingBackdropPainter::linesFor({2400, 800});
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front().p1(), QPointF(-1000, 0));
    EXPECT_EQ(lines.front().p2(), QPointF(-1400, 800));
    for (const QLineF& line : lines) {
        EXPECT_LE(line.p1().x(), 1900);
        EXPECT_EQ(line.dx(), -400);
    }
    // The right part of a wide canvas shows the gradient alone.
    QImage canvas(2400, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    LandingBackdropPainter::paintBackdrop(painter, canvas.size(), QColor("#16BFD8"), false);
    painter.end();
    const auto colors = LandingBackdropPainter::colorsFor(QColor("#16BFD8"), false);
    EXPECT_EQ(canvas.pixelColor(0, 0).rgb(), QColor("#FFFEFB").rgb());
    EXPECT_EQ(canvas.pixelColor(2399, 799).rgb(), colors.end.rgb());
    int lineish = 0;
    for (int x = 1960; x < 2400; ++x) {
        const QColor above = canvas.pixelColor(x, 2);
        const QColor left = canvas.pixelColor(x - 1, 2);
        lineish += std::abs(above.green() - left.green()) > 3;
    }
    EXPECT_EQ(lineish, 0);
}

TEST(LandingBackdropTest, ColoursAndRepaints)
{
    const QColor accent("#16BFD8");
    // The accent at 12 % over white, and at 16 % over #09161C.
    const auto light = LandingBackdropPainter::colorsFor(accent, false);
    EXPECT_NEAR(light.end.redF(), 0.12 * accent.redF() + 0.88, 1e-3);
    EXPECT_NEAR(light.line.alphaF(), 0.10, 1e-3);
    const auto dark = LandingBackdropPainter::colorsFor(accent, true);
    EXPECT_EQ(dark.start, QColor("#071B25"));
    EXPECT_NEAR(dark.end.blueF(), 0.16 * accent.blueF() + 0.84 * QColor("#09161C").blueF(), 1e-3);
    EXPECT_NEAR(dark.line.alphaF(), 0.13, 1e-3);

    LandingBackdropPainter old;
    LandingBackdropPainter same;
    EXPECT_FALSE(same.shouldRepaint(old));
    same.setIsDark(true);
    EXPECT_TRUE(same.shouldRepaint(old));
    LandingBackdropPainter other;
    other.setAccentColor(QColor("#FF0000"));
    EXPECT_TRUE(other.shouldRepaint(old));
}

TEST(BoxShadowTest, TheBlurSpreadsAndKeepsTheMass)
{
    EXPECT_NEAR(quorval::BoxShadow::sigmaFor(8), 5.1188, 1e-3);
    EXPECT_EQ(quorval::BoxShadow::sigmaFor(0), 0);
    QImage mask(80, 80, QImage::Format_Alpha8);
    mask.fill(0);
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 50; ++x)
            mask.scanLine(y)[x] = 255;
    auto mass = [&] {
        long total = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                total += mask.scanLine(y)[x];
        return total;
    };
    const long before = mass();
    quorval::BoxShadow::blurAlpha(mask, 4);
    EXPECT_NEAR(static_cast<double>(mass()), static_cast<double>(before), before * 0.05);
    EXPECT_GT(mask.scanLine(40)[24], 0);
    EXPECT_LT(mask.scanLine(40)[40], 255);
}

// Shadows of one geometry share their blurred mask; one that differs in
// any of it paints its own.
TEST(BoxShadowTest, AShadowPaintsItsOwnGeometryWhateverWasPaintedBefore)
{
    const auto painted = [](const std::function<void(quorval::BoxShadow&)>& vary) {
        quorval::BoxShadow shadow;
        shadow.setBoxWidth(40);
        shadow.setBoxHeight(24);
        shadow.setRadius(6);
        shadow.setColor(QColor(0, 0, 0, 128));
        shadow.setOffsetY(2);
        shadow.setBlurRadius(8);
        shadow.setSpreadRadius(1);
        vary(shadow);
        shadow.setSize(QSizeF(shadow.implicitWidth(), shadow.implicitHeight()));
        QImage image(shadow.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        shadow.paint(&painter);
        painter.end();
        return image;
    };
    const QImage plain = painted([](quorval::BoxShadow&) {});
    EXPECT_EQ(painted([](quorval::BoxShadow&) {}), plain);
    const std::vector<std::pair<const char*, std::function<void(quorval::BoxShadow&)>>> variants {
        {"radius", [](quorval::BoxShadow& s) { s.setRadius(12); }},
        {"offsetX", [](quorval::BoxShadow& s) { s.setOffsetX(3); }},
        {"offsetY", [](quorval::BoxShadow& s) { s.setOffsetY(-2); }},
        {"blurRadius", [](quorval::BoxShadow& s) { s.setBlurRadius(4); }},
        {"spreadRadius", [](quorval::BoxShadow& s) { s.setSpreadRadius(3); }},
        {"boxWidth", [](quorval::BoxShadow& s) { s.setBoxWidth(30); }},
        {"boxHeight", [](quorval::BoxShadow& s) { s.setBoxHeight(30); }},
    };
    for (const auto& [field, vary] : variants) {
        SCOPED_TRACE(field);
        // Painted after the plain one, then alone with nothing before it
        // of its size: the same image both times, and not the plain one.
        const QImage after = painted(vary);
        EXPECT_NE(after, plain);
        EXPECT_EQ(painted(vary), after);
    }
    // The same size as the plain one, the box moved sideways: its own mask.
    const QImage sideways = painted([](quorval::BoxShadow& s) {
        s.setOffsetX(2);
        s.setOffsetY(0);
    });
    EXPECT_EQ(sideways.size(), plain.size());
    EXPECT_NE(sideways, plain);
}

TEST_F(ViewsTest, BothBackdropsInBothThemes)
{
    for (bool dark : {false, true}) {
        quick_testing::showTheme(dark);
        QuickStage stage(kBackdrops, {1200, 720});
        ASSERT_TRUE(stage.item());
        const auto colors = LandingBackdropPainter::colorsFor(QColor("#16BFD8"), dark);
        QImage image;
        // Grabbing lays out and paints what is pending first.
        EXPECT_TRUE(testing_support::waitUntil([&] {
            image = stage.window().grabWindow();
            return image.pixelColor(0, 0).rgb() == colors.start.rgb();
        }));
        quick_testing::saveForLooking(
            image, dark ? QStringLiteral("backdrops_dark.png") : QStringLiteral("backdrops_light.png"));
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), colors.start.rgb());

        // The wash starts from the page colour tinted with primary.
        const quorval::ColorScheme scheme = quorval::ThemeState::instance().colors();
        const QColor bg = quorval::ThemeState::instance().scaffoldBackground();
        const double a = dark ? 0.11 : 0.065;
        const QColor topLeft = image.pixelColor(600, 1);
        EXPECT_NEAR(topLeft.greenF(), scheme.primary.greenF() * a + bg.greenF() * (1 - a), 0.02);
    }
}

TEST_F(ViewsTest, ThePageBackdropFallsBackToThePageColour)
{
    QuickStage stage(kBackdrops, {800, 600});
    ASSERT_TRUE(stage.item());
    auto* page = stage.find("page-backdrop");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("color").value<QColor>(), quorval::ThemeState::instance().scaffoldBackground());
    page->setProperty("backgroundColor", QColor("#336699"));
    EXPECT_EQ(page->property("color").value<QColor>(), QColor("#336699"));
    // The ornaments take no pointer events.
    EXPECT_FALSE(stage.find("page-backdrop-rings")->isEnabled());
}

TEST_F(ViewsTest, TheSmallViewsFollowTheirRules)
{
    QuickStage stage(kGallery, {600, 1100});
    ASSERT_TRUE(stage.item());
    stage.grab();
    auto* root = stage.item();
    const quorval::ColorScheme scheme = quorval::ThemeState::instance().colors();

    // Expanded with a trailing view: the view instead of the chevron.
    EXPECT_TRUE(stage.find("gallery-trailing"));
    EXPECT_FALSE(stage.find("expandable-tile-chevron")->isVisible());
    // Collapsed: always the chevron.
    stage.click(stage.find("expandable-tile-title"));
    EXPECT_FALSE(root->property("expanded").toBool());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !stage.find("gallery-trailing"); }));
    EXPECT_TRUE(stage.find("expandable-tile-chevron")->isVisible());
    EXPECT_FALSE(stage.find("gallery-trailing"));
    // The bare icon: on-surface at 60 % when collapsed, primary when open.
    auto* icon = stage.find("expandable-tile-icon");
    QColor faded = scheme.onSurface;
    faded.setAlphaF(0.6f);
    EXPECT_EQ(icon->property("color").value<QColor>().rgba(), faded.rgba());
    root->setProperty("expanded", true);
    EXPECT_EQ(icon->property("color").value<QColor>(), scheme.primary);
    root->setProperty("boxed", true);
    EXPECT_TRUE(stage.find("gallery-tile-icon-box")->isVisible());

    // A value view replaces the value text.
    auto* rowView = stage.find("gallery-row-view");
    EXPECT_TRUE(QuickStage::findIn(rowView, "gallery-value-view"));
    EXPECT_FALSE(qobject_cast<QQuickItem*>(QuickStage::findIn(rowView, "info-row-value"))->isVisible());

    // Without an icon the title starts at the header's left padding.
    auto* plain = stage.find("gallery-plain-info");
    auto* title = qobject_cast<QQuickItem*>(QuickStage::findIn(plain, "info-section-title"));
    EXPECT_NEAR(title->mapToItem(plain, {0, 0}).x(),
        quorval::ResponsiveMetrics::forWindow({600, 1100}).paddingOnly(16).left, 1e-6);

    // The large spinner is always primary; the small one without a colour
    // too.
    EXPECT_EQ(stage.find("gallery-spinner-large")->property("ink").value<QColor>(), scheme.primary);
    EXPECT_EQ(stage.find("gallery-spinner-small")->property("ink").value<QColor>(), scheme.primary);
    EXPECT_EQ(stage.find("gallery-spinner-medium")->property("ink").value<QColor>(), QColor("#FF9800"));
    EXPECT_EQ(stage.find("gallery-spinner-large")->width(), 48);

    // The back button asks for the haptic cue before it runs its action.
    stage.click(stage.find("gallery-back"));
    EXPECT_EQ(root->property("events").toStringList(), QStringList({"feedback", "pressed"}));

    for (bool dark : {false, true}) {
        quick_testing::showTheme(dark);
        quick_testing::saveForLooking(
            stage.grab(300ms), dark ? QStringLiteral("views_dark.png") : QStringLiteral("views_light.png"));
    }
}
