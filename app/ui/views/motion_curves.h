#pragma once

#include <QEasingCurve>

namespace quorval {

// A cubic Bézier easing curve through (0, 0) and (1, 1) with the control
// points (a, b) and (c, d), as the views' animations name them.
QEasingCurve cubicCurve(double a, double b, double c, double d);

namespace curves {
inline const QEasingCurve easeOut = cubicCurve(0.0, 0.0, 0.58, 1.0);
inline const QEasingCurve easeOutCubic = cubicCurve(0.215, 0.61, 0.355, 1.0);
inline const QEasingCurve easeInOut = cubicCurve(0.42, 0.0, 0.58, 1.0);
} // namespace curves

// A curve that runs only inside [begin, end] of the whole run: 0 before,
// 1 after.
double intervalValue(double t, double begin, double end, const QEasingCurve& curve);

} // namespace quorval
