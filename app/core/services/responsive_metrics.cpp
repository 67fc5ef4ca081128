/*
 * Turns a window size and text scale into the factors and sizes that layouts draw with.
 * forWindow() classes the window by width, picks that class's reference size and bounds, and
 * stores a clamped scale factor. The helpers read those stored values and change nothing. The
 * paddings build on scale(), which on the desktop uses the raw width ratio instead of the stored
 * factor, so a change to scale() reaches them too.
 */
#include "responsive_metrics.h"

#include <algorithm>

namespace quorval {

namespace {

// A clamp that stays defined when a caller breaks the bounds' order.
double clampTo(double value, double low, double high)
{
    // Low above high gives high for every value: bounds 2 and 1 turn both 0 and 5 into 1.
    return std::min(std::max(value, low), high);
}

DeviceType deviceTypeOf(double width)
{
    if (width < 600)
        return DeviceType::mobile;
    if (width < 1200)
        return DeviceType::tablet;
    return DeviceType::desktop;
}

// The cuts at 600 and 1200 repeat those of deviceTypeOf(). Move them together, or the two classes
// of one width disagree.
ScreenSize screenSizeOf(double width)
{
    if (width < 360)
        return ScreenSize::compact;
    if (width < 412)
        return ScreenSize::small;
    if (width < 600)
        return ScreenSize::medium;
    if (width < 840)
        return ScreenSize::large;
    if (width < 1200)
        return ScreenSize::xlarge;
    return ScreenSize::xxlarge;
}

} // namespace

QString toString(DeviceType type)
{
    switch (type) {
    case DeviceType::mobile:
        return QStringLiteral("DeviceType.mobile");
    case DeviceType::tablet:
        return QStringLiteral("DeviceType.tablet");
    case DeviceType::desktop:
        return QStringLiteral("DeviceType.desktop");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

QString toString(ScreenSize size)
{
    switch (size) {
    case ScreenSize::compact:
        return QStringLiteral("ScreenSize.compact");
    case ScreenSize::small:
        return QStringLiteral("ScreenSize.small");
    case ScreenSize::medium:
        return QStringLiteral("ScreenSize.medium");
    case ScreenSize::large:
        return QStringLiteral("ScreenSize.large");
    case ScreenSize::xlarge:
        return QStringLiteral("ScreenSize.xlarge");
    case ScreenSize::xxlarge:
        return QStringLiteral("ScreenSize.xxlarge");
    }
    return {};
}

ResponsiveMetrics ResponsiveMetrics::forWindow(QSizeF size, double textScale)
{
    ResponsiveMetrics m;
    m.screenWidth = size.width();
    m.screenHeight = size.height();
    m.textScale = textScale;
    // A square window counts as portrait. This is set before isLandscape() is read below.
    m.orientation = m.screenWidth > m.screenHeight ? ScreenOrientation::landscape : ScreenOrientation::portrait;
    m.deviceType = deviceTypeOf(m.screenWidth);
    m.screenSize = screenSizeOf(m.screenWidth);

    QSizeF reference;
    double low = 0;
    double high = 0;
    // Each class needs a case: without one the reference stays the invalid -1 by -1 of a default
    // QSizeF, and both bounds stay 0.
    switch (m.deviceType) {
    case DeviceType::mobile:
        reference = m.isLandscape() ? mobileReference.transposed() : mobileReference;
        low = 0.85;
        high = 1.3;
        break;
    case DeviceType::tablet:
        reference = m.isLandscape() ? tabletReference.transposed() : tabletReference;
        low = 0.9;
        high = 1.5;
        break;
    case DeviceType::desktop:
        reference = desktopReference;
        low = 0.8;
        high = 2.0;
        break;
    }
    const double sx = m.screenWidth / reference.width();
    const double sy = m.screenHeight / reference.height();
    // A desktop window follows its width alone; phones and tablets fit both
    // sides.
    const double v = m.isDesktop() ? sx : std::min(sx, sy);
    // A 360 by 800 phone gives min(0.923, 0.948), so 0.923. A landscape phone always lands on
    // 0.85, because a width under 600 against a reference width of 844 is a ratio below 0.72.
    m.scaleFactor = clampTo(v, low, high);
    m.spacingUnit = std::min(m.screenWidth, m.screenHeight) / 100;
    return m;
}

double ResponsiveMetrics::scale(double x) const
{
    // The ratio is not clamped here: a width of 3600 gives 2.5 times x, though scaleFactor stops
    // at 2.
    if (isDesktop())
        return x * screenWidth / desktopReference.width();
    if (isLandscapePhone())
        return x * scaleFactor * 0.9;
    return x * scaleFactor;
}

double ResponsiveMetrics::fontSize(double x) const
{
    double f = scaleFactor;
    if (isDesktop())
        f = scaleFactor * 1.1;
    else if (isMobile())
        // Fonts never grow on a phone.
        f = clampTo(screenWidth / mobileReference.width(), 0.85, 1.0);
    // At a desktop width of 1920 the factor is 1.333 * 1.1 = 1.467, so the upper bound of 1.2 * x
    // is taken. With a text scale of 1.5, a v of 15 then returns 12, which is drawn at 18.
    const double v = clampTo(x * f, 0.8 * x, 1.2 * x);
    // Drawn with the user's text scale on top, the text ends at most 1.2
    // times v.
    return textScale > 1.2 ? v * 1.2 / textScale : v;
}

double ResponsiveMetrics::textSize(double x, double maxScale) const
{
    if (isDesktop())
        return fontSize(x);
    // fontSize() has already divided by a text scale above 1.2, so a text scale of 1.5 with a
    // maxScale of 1.3 gives 0.8 * 1.3 = 1.04 times the unreduced size. A text scale below 1 counts
    // as 1.
    return fontSize(x) * clampTo(textScale, 1.0, maxScale);
}

double ResponsiveMetrics::iconSize(double x) const
{
    double a = scaleFactor;
    if (screenSize == ScreenSize::compact)
        a = scaleFactor * 0.85;
    else if (screenSize == ScreenSize::small)
        a = scaleFactor * 0.9;
    // Multiplies with the cut above: a compact landscape phone reaches 0.85 * 0.85 * 0.85 = 0.614,
    // which the floor of 0.7 lifts, so 20 becomes 14.
    if (isLandscapePhone())
        a *= 0.85;
    // On the desktop the icon follows the clamped factor, not the width
    // ratio of scale().
    if (isDesktop())
        return clampTo(a * x, 0.8 * x, 1.5 * x);
    return clampTo(a * x, 0.7 * x, 1.2 * x);
}

EdgeInsets ResponsiveMetrics::padding(double x) const
{
    double v = scale(x);
    // At a desktop width of 1200 scale(12) is 10, so the design size of 12 is kept. On a landscape
    // phone the 0.8 comes on top of the 0.9 in scale().
    if (isDesktop())
        v = std::max(v, x);
    else if (isLandscapePhone())
        v *= 0.8;
    return {v, v, v, v};
}

EdgeInsets ResponsiveMetrics::symmetricPadding(double horizontal, double vertical) const
{
    double hs = scale(horizontal);
    double vs = scale(vertical);
    // Vertical insets shrink more than horizontal ones: scale() gives 0.765 on a landscape phone,
    // so 10 and 10 become 6.885 and 5.355.
    if (isLandscapePhone()) {
        hs *= 0.9;
        vs *= 0.7;
    } else if (isDesktop()) {
        hs = std::max(hs, horizontal);
        vs = std::max(vs, vertical);
    }
    return {hs, vs, hs, vs};
}

EdgeInsets ResponsiveMetrics::paddingOnly(double left, double top, double right, double bottom) const
{
    // Has neither the desktop floor nor the extra landscape cut of the other two: at a width of
    // 1200 a left of 12 gives 10.
    return {scale(left), scale(top), scale(right), scale(bottom)};
}

} // namespace quorval
