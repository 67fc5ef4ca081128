#pragma once

// The golden ratio kept while the user drags an edge of the main window,
// over plain integers: the Windows sizing message reaches it without Qt.

#include <optional>

namespace golden {

inline constexpr double kPhi = 1.61803398875;

// int(x + 0.5): rounds a positive value, halves upward.
inline int RoundHalfUp(double x)
{
    return static_cast<int>(x + 0.5);
}

enum class SizingEdge { left, right, top, topLeft, topRight, bottom, bottomLeft, bottomRight };

// A window's edges as the window system gives them: right and bottom
// exclusive, in physical pixels.
struct SizingRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const SizingRect&, const SizingRect&) = default;
};

// Keeps the ratio while an edge is dragged: the edge that is not dragged
// follows.
SizingRect AdjustSizing(SizingRect proposed, SizingEdge edge);

// The edge of a sizing message's code (WMSZ_LEFT 1 to WMSZ_BOTTOMRIGHT 8);
// none for any other code.
std::optional<SizingEdge> SizingEdgeOfCode(long long code);

} // namespace golden
