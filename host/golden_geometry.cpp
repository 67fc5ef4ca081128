/*
 * Computes the main window's opening rectangle and smallest drag size. Both start from GoldenSize,
 * which fits a golden rectangle into the work area, and fall back to scaled base sizes when it has
 * no answer.
 */
#include "golden_geometry.h"

#include <algorithm>
#include <cmath>

namespace golden {

std::optional<QSize> GoldenSize(const std::optional<Monitor>& monitor, int minimumWidth)
{
    if (!monitor || monitor->work.width() <= 0 || monitor->work.height() <= 0)
        return std::nullopt;
    const double workWidth = monitor->work.width();
    const double workHeight = monitor->work.height();
    // The larger golden rectangle of half the work width or half its height: a 1920x1040 work area
    // gives max(960, 841.4), so 960x593.
    double w = std::max(workWidth * 0.5, workHeight * 0.5 * kPhi);
    if (minimumWidth > 0)
        w = std::max(w, static_cast<double>(minimumWidth));
    w = std::min(w, workWidth);
    const double h = w / kPhi;
    // Too tall, so height is capped and width follows, even below minimumWidth: 2000x500 gives
    // 809x500 instead of 1000x618.
    if (h > workHeight)
        return QSize(RoundHalfUp(workHeight * kPhi), RoundHalfUp(workHeight));
    return QSize(RoundHalfUp(w), RoundHalfUp(h));
}

QRect InitialGeometry(const std::optional<Monitor>& monitor, double scale, QPoint origin, QSize size)
{
    if (!monitor) {
        return QRect(static_cast<int>(origin.x() * scale), static_cast<int>(origin.y() * scale),
            static_cast<int>(size.width() * scale), static_cast<int>(size.height() * scale));
    }
    // With w = h * phi, a third of the area means h = sqrt(area / 3 / phi): 1920x1080 gives
    // 1058x654.
    const double area = static_cast<double>(monitor->area.width()) * monitor->area.height() / 3.0 / kPhi;
    const int h0 = RoundHalfUp(std::sqrt(area));
    const int w0 = RoundHalfUp(h0 * kPhi);
    const int m = static_cast<int>(kBaseMinimumWidth * scale);
    const QSize golden = GoldenSize(monitor, m).value_or(QSize(m, RoundHalfUp(m / kPhi)));
    const QSize chosen = w0 >= golden.width() ? QSize(w0, h0) : golden;

    const QRect& work = monitor->work;
    // A window larger than the work area would get a negative offset; max keeps its top-left
    // corner visible.
    const int x = std::max(work.left(), work.left() + (work.width() - chosen.width()) / 2);
    const int y = std::max(work.top(), work.top() + (work.height() - chosen.height()) / 2);
    return QRect(QPoint(x, y), chosen);
}

QSize MinimumTrackingSize(const std::optional<Monitor>& monitor, double scale)
{
    const int m = RoundHalfUp(kBaseMinimumWidth * scale);
    return GoldenSize(monitor, m).value_or(QSize(m, RoundHalfUp(kBaseMinimumHeight * scale)));
}

QRect AdjustSizing(QRect proposed, SizingEdge edge)
{
    // Adds width and height because QRect::right() and bottom() are inclusive, one less than
    // SizingRect's exclusive edges.
    const SizingRect adjusted
        = AdjustSizing(SizingRect {proposed.left(), proposed.top(), proposed.left() + proposed.width(),
                           proposed.top() + proposed.height()},
            edge);
    return QRect(
        QPoint(adjusted.left, adjusted.top), QSize(adjusted.right - adjusted.left, adjusted.bottom - adjusted.top));
}

} // namespace golden
