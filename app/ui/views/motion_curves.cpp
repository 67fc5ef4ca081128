#include "motion_curves.h"

#include <algorithm>
#include <cmath>

namespace quorval {

namespace {

double evaluate(double first, double second, double m)
{
    return 3 * first * (1 - m) * (1 - m) * m + 3 * second * (1 - m) * m * m + m * m * m;
}

} // namespace

double CubicCurve::transform(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0.0 || t == 1.0)
        return t;
    // x(m) rises monotonically for control points inside 0..1: bisect for
    // the parameter whose x is t, then read y there.
    double start = 0.0;
    double end = 1.0;
    for (int step = 0; step < 60; ++step) {
        const double mid = (start + end) / 2;
        const double x = evaluate(a_, c_, mid);
        if (std::abs(t - x) < 1e-9)
            return evaluate(b_, d_, mid);
        if (x < t)
            start = mid;
        else
            end = mid;
    }
    return evaluate(b_, d_, (start + end) / 2);
}

double intervalValue(double t, double begin, double end, const CubicCurve& curve)
{
    if (t <= begin)
        return 0.0;
    if (t >= end)
        return 1.0;
    return curve.transform((t - begin) / (end - begin));
}

} // namespace quorval
