/*
 * Builds Bézier easing curves and maps a part of a longer run onto a curve.
 */
#include "motion_curves.h"

#include <QPointF>

namespace quorval {

QEasingCurve cubicCurve(double a, double b, double c, double d)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(a, b), QPointF(c, d), QPointF(1, 1));
    return curve;
}

double intervalValue(double t, double begin, double end, const QEasingCurve& curve)
{
    // Both guards precede the division, so an empty interval never divides by zero. With 0.2 to
    // 0.8, t = 0.5 reads the curve at 0.5.
    if (t <= begin)
        return 0.0;
    if (t >= end)
        return 1.0;
    return curve.valueForProgress((t - begin) / (end - begin));
}

} // namespace quorval
