#pragma once

#include <QColor>
#include <QString>

namespace quorval {

// The pull-to-refresh indicator at one moment: what shows in the strip and
// how, from the strip's height, the refresh flag and the spin.
struct PullIndicator {
    struct Shadow {
        bool shown = false;
        QColor color;
        double offsetX = 0;
        double offsetY = 0;
        double blurRadius = 0;
        double spreadRadius = 0;
    };

    double progress = 0;
    bool visible = false; // anything besides the gradient
    bool showsLogo = false;
    bool showsLabel = false;
    double logoScale = 1;
    double logoOpacity = 1;
    double logoRotation = 0; // radians
    QColor accent;
    QString label;
    QColor labelColor;
    double labelOpacity = 1;
    Shadow shadows[3];

    struct Input {
        double dragOffset = 0;
        bool refreshing = false;
        double spin = 0; // 0..1 of a turn
        bool dark = false;
        QColor primary;
        QColor secondary;
        QColor tertiary;
        double logoBox = 56; // the scaled logo box
    };

    static constexpr double kIndicatorMinimum = 30;
    static constexpr double kLabelGap = 24;
    static constexpr double kTriggerOffset = 120;

    static PullIndicator at(const Input& input);
    // A linear blend of two colours, alpha included.
    static QColor blend(const QColor& from, const QColor& to, double t);
};

} // namespace quorval
