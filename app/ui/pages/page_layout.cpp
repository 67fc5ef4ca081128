/*
 * Answers layout questions from the given size alone; the one object holds no state and exists so
 * that QML can call these functions.
 */
#include "ui/pages/page_layout.h"

#include <QQmlEngine>

#include <algorithm>

namespace quorval {

PageLayout& PageLayout::instance()
{
    // Never deleted, so it outlives each engine that is handed it.
    static PageLayout* layout = new PageLayout();
    return *layout;
}

PageLayout* PageLayout::create(QQmlEngine*, QJSEngine*)
{
    // Without this the engine would own the shared object and delete it on its own destruction.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

double PageLayout::sideMargin(double width)
{
    return width >= 760 ? 28 : 16;
}

double PageLayout::bodyWidth(double width)
{
    return std::clamp(width, 0.0, maxBodyWidth);
}

bool PageLayout::panesSideBySide(double width)
{
    return width >= 720;
}

int PageLayout::gridColumns(double width)
{
    if (width >= 680)
        return 3;
    return width >= 340 ? 2 : 1;
}

bool PageLayout::landingWide(double width)
{
    return width >= 720;
}

double PageLayout::heroSide(double width, double height)
{
    const bool wide = landingWide(width);
    const double factor = wide ? 0.68 : 0.38;
    // At 720 x 800 this gives 360, the smallest of 672, 544 and 360; the half row below then cuts
    // it to (672 - 40) / 2 = 316.
    double side = std::min({width - 48, factor * height, largestHero});
    // Side by side, the picture keeps inside its half of the row.
    if (wide)
        side = std::min(side, (std::min(maxLandingWidth, width - 48) - landingColumnGap) / 2);
    return std::max(0.0, side);
}

} // namespace quorval
