/*
 * Computes the whole look of the indicator from one input, without keeping anything between calls.
 * The strip's height sets the progress, which drives size, opacity and glow during a pull; a
 * running refresh replaces most of these with full values and lets the spin drive rotation and
 * accent. The shadows are derived last because they need the accent chosen in either branch.
 */
#include "pull_indicator.h"

#include <algorithm>
#include <numbers>

namespace quorval {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

QColor PullIndicator::blend(const QColor& from, const QColor& to, double t)
{
    auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

PullIndicator PullIndicator::at(const Input& input)
{
    PullIndicator indicator;
    // A strip of 60 gives 0.5; anything from 120 up gives 1.
    const double p = std::clamp(input.dragOffset / kTriggerOffset, 0.0, 1.0);
    indicator.progress = p;
    indicator.visible = input.dragOffset >= kIndicatorMinimum;
    // With the default logo box of 56, the indicator becomes visible at 30, the logo at 56 and the
    // label at 80.
    indicator.showsLogo = indicator.visible && input.dragOffset >= input.logoBox;
    indicator.showsLabel = indicator.visible && input.dragOffset >= input.logoBox + kLabelGap;

    if (input.refreshing) {
        indicator.logoScale = 1.0;
        indicator.logoOpacity = 1.0;
        indicator.logoRotation = input.spin * 2 * std::numbers::pi;
        indicator.accent = blend(input.primary, input.secondary, input.spin);
        indicator.label = QStringLiteral("Refreshing...");
        indicator.labelColor = indicator.accent;
        indicator.labelOpacity = 1.0;
    } else {
        // Halfway through the pull the scale is 0.75, the opacity 0.7 and the rotation 0.25
        // radians.
        indicator.logoScale = 0.5 + 0.5 * p;
        indicator.logoOpacity = std::clamp(0.4 + 0.6 * p, 0.0, 1.0);
        indicator.logoRotation = 0.5 * p;
        indicator.accent = blend(input.primary, input.tertiary, p);
        const bool ready = p >= 1.0;
        indicator.label = ready ? QStringLiteral("Release to refresh") : QStringLiteral("Pull to refresh");
        indicator.labelColor = ready ? indicator.accent
            : input.dark             ? QColor(255, 255, 255, 179)
                                     : QColor(0, 0, 0, 138);
        // The label first shows at two thirds of the pull with the default box, so it starts at
        // opacity 0.6.
        indicator.labelOpacity = std::clamp(0.9 * p, 0.0, 0.9);
    }

    const QColor& accent = indicator.accent;
    // The strength follows the strip's height even during a refresh, so the glow fades as the
    // strip closes. At full pull the blur is 32 and the spread 8.
    indicator.shadows[0] = {true, withAlpha(accent, 0.5 * p), 0, 0, 20 + 12 * p, 2 + 6 * p};
    indicator.shadows[1] = {p > 0.5 || input.refreshing, withAlpha(input.secondary, 0.35 * p), -6, 3, 28, 2};
    indicator.shadows[2] = {p > 0.7 || input.refreshing, withAlpha(input.tertiary, 0.3 * p), 6, -3, 24, 2};
    return indicator;
}

} // namespace quorval
