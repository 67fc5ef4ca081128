#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// Device class by window width; the order matters: mobile is the smallest.
enum class DeviceType { mobile, tablet, desktop };
// Width class by window width, smallest first.
enum class ScreenSize { compact, small, medium, large, xlarge, xxlarge };
enum class ScreenOrientation { portrait, landscape };

// "DeviceType.mobile", "ScreenSize.xlarge".
QString toString(DeviceType type);
QString toString(ScreenSize size);

// Insets of a box: left, top, right, bottom, in logical pixels.
struct EdgeInsets {
    Q_GADGET
    QML_VALUE_TYPE(edgeInsets)
    QML_UNCREATABLE("Made by Responsive")
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double right MEMBER right)
    Q_PROPERTY(double bottom MEMBER bottom)

public:
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const EdgeInsets&) const = default;
};

// The layout metrics of one window size and text scale: its classes, its
// scale factor against the design reference size, and the helpers that turn
// a design size into the size to draw. A plain value, so a QML binding that
// reads it is re-evaluated when the window gives a new one.
struct ResponsiveMetrics {
    Q_GADGET
    QML_VALUE_TYPE(responsiveMetrics)
    QML_UNCREATABLE("Read from Responsive")
    Q_PROPERTY(double screenWidth MEMBER screenWidth)
    Q_PROPERTY(double screenHeight MEMBER screenHeight)
    Q_PROPERTY(double textScale MEMBER textScale)
    Q_PROPERTY(bool isLandscape READ isLandscape)
    Q_PROPERTY(int deviceType READ deviceTypeValue)
    Q_PROPERTY(int screenSize READ screenSizeValue)
    Q_PROPERTY(bool isMobile READ isMobile)
    Q_PROPERTY(bool isTablet READ isTablet)
    Q_PROPERTY(bool isDesktop READ isDesktop)
    Q_PROPERTY(bool isLandscapePhone READ isLandscapePhone)
    Q_PROPERTY(double scaleFactor MEMBER scaleFactor)
    Q_PROPERTY(double spacingUnit MEMBER spacingUnit)

public:
    // Design reference sizes, portrait (landscape swaps them, except on the
    // desktop, whose reference is landscape both ways).
    static constexpr QSizeF mobileReference {390, 844};
    static constexpr QSizeF tabletReference {834, 1194};
    static constexpr QSizeF desktopReference {1440, 900};

    // The metrics of a window of `size` logical pixels; `textScale` is the
    // user's text-size setting (1 = none).
    static ResponsiveMetrics forWindow(QSizeF size, double textScale = 1.0);

    double screenWidth = 0;
    double screenHeight = 0;
    double textScale = 1.0;
    ScreenOrientation orientation = ScreenOrientation::portrait;
    DeviceType deviceType = DeviceType::mobile;
    ScreenSize screenSize = ScreenSize::compact;
    double scaleFactor = 1.0;
    double spacingUnit = 0;

    bool isLandscape() const { return orientation == ScreenOrientation::landscape; }
    bool isMobile() const { return deviceType == DeviceType::mobile; }
    bool isTablet() const { return deviceType == DeviceType::tablet; }
    bool isDesktop() const { return deviceType == DeviceType::desktop; }
    // A window narrower than 600 that is wider than high.
    bool isLandscapePhone() const { return isMobile() && isLandscape(); }
    int deviceTypeValue() const { return static_cast<int>(deviceType); }
    int screenSizeValue() const { return static_cast<int>(screenSize); }

    // The helpers take design sizes of zero or more; maxScale is at least 1.
    Q_INVOKABLE double scale(double x) const;
    Q_INVOKABLE double fontSize(double x) const;
    Q_INVOKABLE double captionFontSize() const { return fontSize(12); }
    Q_INVOKABLE double bodyFontSize() const { return fontSize(14); }
    Q_INVOKABLE double textSize(double x, double maxScale) const;
    Q_INVOKABLE double iconSize(double x) const;
    Q_INVOKABLE quorval::EdgeInsets padding(double x) const;
    Q_INVOKABLE quorval::EdgeInsets symmetricPadding(double horizontal = 0, double vertical = 0) const;
    Q_INVOKABLE quorval::EdgeInsets paddingOnly(
        double left = 0, double top = 0, double right = 0, double bottom = 0) const;
    // The one radius of four circular corners.
    Q_INVOKABLE double radius(double x) const { return scale(x); }

    bool operator==(const ResponsiveMetrics&) const = default;
};

} // namespace quorval
