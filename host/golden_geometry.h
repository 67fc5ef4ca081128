#pragma once

// The main window's geometry as pure functions over physical pixels, so the
// golden-ratio rules can be checked without a screen.

#include "golden_sizing.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace golden {

inline constexpr int kBaseMinimumWidth = 720;
inline constexpr double kBaseMinimumHeight = 444.98447189989537; // 720 / phi

// A monitor's whole area and its work area, in physical pixels.
struct Monitor {
    QRect area;
    QRect work;
};

// The monitor's golden size for a minimum width; empty when the work area
// has no size.
std::optional<QSize> GoldenSize(const std::optional<Monitor>& monitor, int minimumWidth);

// Where the window opens: one third of the monitor's area at the golden
// ratio, at least the golden size, centred in the work area; without a
// monitor, the fallback origin and size at the monitor's scale.
QRect InitialGeometry(const std::optional<Monitor>& monitor, double scale, QPoint origin, QSize size);

// The smallest size the user can drag the window to.
QSize MinimumTrackingSize(const std::optional<Monitor>& monitor, double scale);

// AdjustSizing over a QRect.
QRect AdjustSizing(QRect proposed, SizingEdge edge);

} // namespace golden
