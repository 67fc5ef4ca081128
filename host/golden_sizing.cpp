/*
 * Restores the golden ratio by moving one edge of a proposed rectangle, chosen by the edge being
 * dragged, and translates system edge codes into those edges.
 */
#include "golden_sizing.h"

namespace golden {

SizingRect AdjustSizing(SizingRect proposed, SizingEdge edge)
{
    SizingRect r = proposed;
    switch (edge) {
    case SizingEdge::top:
    case SizingEdge::bottom:
        // Height leads and the right edge follows: a height of 500 gives a width of 809.
        r.right = r.left + RoundHalfUp((r.bottom - r.top) * kPhi);
        break;
    case SizingEdge::topLeft:
    case SizingEdge::topRight:
        // The bottom stays put: width 1000 with bottom 900 puts the top at 282.
        r.top = r.bottom - RoundHalfUp((r.right - r.left) / kPhi);
        break;
    case SizingEdge::left:
    case SizingEdge::right:
    case SizingEdge::bottomLeft:
    case SizingEdge::bottomRight:
        r.bottom = r.top + RoundHalfUp((r.right - r.left) / kPhi);
        break;
    }
    return r;
}

std::optional<SizingEdge> SizingEdgeOfCode(long long code)
{
    // In the order of the window system's codes, from 1.
    static constexpr SizingEdge kEdges[] = {SizingEdge::left, SizingEdge::right, SizingEdge::top, SizingEdge::topLeft,
        SizingEdge::topRight, SizingEdge::bottom, SizingEdge::bottomLeft, SizingEdge::bottomRight};
    if (code < 1 || code > 8)
        return std::nullopt;
    return kEdges[code - 1];
}

} // namespace golden
