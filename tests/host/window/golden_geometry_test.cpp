/*
 * Checks the arithmetic that sizes, places and resizes a window in the golden ratio. The opening
 * size comes from the monitor's area, is bounded by a scaled minimum and by the work area, and is
 * then centred in that work area. A separate function corrects the rectangle proposed while an
 * edge is dragged.
 */
#include "golden_geometry.h"

#include <gtest/gtest.h>

using namespace golden;

TEST(GoldenGeometry, OpensAtTheGoldenSizeCentredInTheWorkArea)
{
    struct Case {
        const char* name;
        Monitor monitor;
        double scale;
        QRect window;
        QSize minimum;
    };
    // A third of 1920 x 1080 is 691200, and a golden rectangle of that area is 1058 by 654.
    // Centred in 1920 x 1040 it starts at (431, 193). The minimum width is the larger of half the
    // monitor and 720 times the scale: 960 here, but 900 at 720p with scale 1.25.
    const std::vector<Case> cases = {
        {"1080p at 96 dpi", {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, 1.0, {431, 193, 1058, 654}, {960, 593}},
        {"1440p at 144 dpi", {{0, 0, 2560, 1440}, {0, 0, 2560, 1400}}, 1.5, {575, 264, 1409, 871}, {1280, 791}},
        // One third of the area is below the golden width here.
        {"720p at 120 dpi", {{0, 0, 1280, 720}, {0, 0, 1280, 680}}, 1.25, {190, 62, 900, 556}, {900, 556}},
        {"second monitor with offset work area", {{1920, 0, 1920, 1080}, {1920, 40, 1920, 1040}}, 1.0,
            {2351, 233, 1058, 654}, {960, 593}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InitialGeometry(c.monitor, c.scale, {10, 10}, {1165, 720}), c.window) << c.name;
        EXPECT_EQ(MinimumTrackingSize(c.monitor, c.scale), c.minimum) << c.name;
    }
}

TEST(GoldenGeometry, GoldenSizeLimits)
{
    // Too wide for the work height: the height limits the width.
    EXPECT_EQ(GoldenSize(Monitor {{0, 0, 3000, 500}, {0, 0, 3000, 500}}, 0), QSize(809, 500));
    // A minimum wider than the work area is capped by it.
    EXPECT_EQ(GoldenSize(Monitor {{0, 0, 800, 600}, {0, 0, 800, 600}}, 1000), QSize(800, 494));
    // An empty work area gives no size at all, just like a missing monitor, so callers must handle
    // the absent value.
    EXPECT_FALSE(GoldenSize(Monitor {{0, 0, 800, 600}, {0, 0, 0, 600}}, 720).has_value());
    EXPECT_FALSE(GoldenSize(std::nullopt, 720).has_value());
}

TEST(GoldenGeometry, WithoutMonitorUsesTheFallbackAtTheScale)
{
    // Origin and size are both scaled, and fractions are cut off: 1165 * 1.5 is 1747.5 and becomes
    // 1747.
    EXPECT_EQ(InitialGeometry(std::nullopt, 1.5, {10, 10}, {1165, 720}), QRect(15, 15, 1747, 1080));
    EXPECT_EQ(MinimumTrackingSize(std::nullopt, 1.0), QSize(720, 445));
    EXPECT_EQ(MinimumTrackingSize(std::nullopt, 1.25), QSize(900, 556));
}

TEST(GoldenGeometry, DraggingAnEdgeKeepsTheRatio)
{
    const QRect proposed(100, 100, 1000, 500);
    struct Case {
        SizingEdge edge;
        QRect expected;
    };
    // The dragged dimension is kept and the other derived: 500 * 1.618 is 809, and 1000 / 1.618 is
    // 618. For a top corner the bottom edge stays at 600, so the top moves to 600 - 618 = -18.
    const std::vector<Case> cases = {
        {SizingEdge::bottom, QRect(100, 100, 809, 500)}, // height dragged: width follows
        {SizingEdge::top, QRect(100, 100, 809, 500)},
        {SizingEdge::left, QRect(100, 100, 1000, 618)}, // width dragged: height follows
        {SizingEdge::right, QRect(100, 100, 1000, 618)},
        {SizingEdge::bottomLeft, QRect(100, 100, 1000, 618)},
        {SizingEdge::bottomRight, QRect(100, 100, 1000, 618)},
        {SizingEdge::topLeft, QRect(100, -18, 1000, 618)}, // a top corner moves the top edge
        {SizingEdge::topRight, QRect(100, -18, 1000, 618)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustSizing(proposed, c.edge), c.expected) << static_cast<int>(c.edge);
}
