#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The tab pages' breakpoints and sizes, by the width (and height) a view
// is given, as the QML singleton "PageLayout".
class PageLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double maxBodyWidth = 1180;
    static constexpr double maxLandingWidth = 940;
    static constexpr double largestHero = 360;
    // Between the landing's two halves in the wide layout.
    static constexpr double landingColumnGap = 40;

    static PageLayout& instance();
    static PageLayout* create(QQmlEngine*, QJSEngine*);

    // Left and right space of a tab page: 28 from 760 wide, else 16.
    Q_INVOKABLE static double sideMargin(double width);
    // The body's width inside `width`: all of it, at most 1180.
    Q_INVOKABLE static double bodyWidth(double width);
    // Two panes side by side from 720 wide, stacked below.
    Q_INVOKABLE static bool panesSideBySide(double width);
    // 3 columns from 680 wide, 2 from 340, else 1.
    Q_INVOKABLE static int gridColumns(double width);
    // The landing's two-column layout from 720 wide.
    Q_INVOKABLE static bool landingWide(double width);
    // The landing picture's side: the smallest of width - 48, 0.68 (wide)
    // or 0.38 times the height, and 360, and in the wide layout its half of
    // the row; never below 0.
    Q_INVOKABLE static double heroSide(double width, double height);

private:
    PageLayout() = default;
};

} // namespace quorval
