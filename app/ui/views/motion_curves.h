#pragma once

namespace quorval {

// A cubic Bézier easing curve through (0, 0) and (1, 1) with the control
// points (a, b) and (c, d), as the views' animations name them.
class CubicCurve {
public:
    constexpr CubicCurve(double a, double b, double c, double d)
        : a_(a)
        , b_(b)
        , c_(c)
        , d_(d)
    {
    }

    // The curve's value at t, with t clamped to 0..1.
    double transform(double t) const;

private:
    double a_;
    double b_;
    double c_;
    double d_;
};

namespace curves {
inline constexpr CubicCurve easeOut {0.0, 0.0, 0.58, 1.0};
inline constexpr CubicCurve easeOutCubic {0.215, 0.61, 0.355, 1.0};
inline constexpr CubicCurve easeInOut {0.42, 0.0, 0.58, 1.0};
} // namespace curves

// A curve that runs only inside [begin, end] of the whole run: 0 before,
// 1 after.
double intervalValue(double t, double begin, double end, const CubicCurve& curve);

} // namespace quorval
