/*
 * Bridges WM_SIZING to the integer ratio code: decodes the edge, copies the rectangle out, adjusts
 * it and writes it back.
 */
#include "golden_sizing_win.h"

#include "golden_sizing.h"

namespace golden {

bool HandleSizingMessage(UINT message, WPARAM edge, LPARAM rect, LRESULT* result)
{
    if (message != WM_SIZING || rect == 0)
        return false;
    const std::optional<SizingEdge> dragged = SizingEdgeOfCode(static_cast<long long>(edge));
    if (!dragged)
        return false;
    RECT* edges = reinterpret_cast<RECT*>(rect);
    const SizingRect adjusted
        = AdjustSizing(SizingRect {edges->left, edges->top, edges->right, edges->bottom}, *dragged);
    // Written through the message's own pointer, since Windows takes the new drag rectangle from
    // there.
    edges->left = adjusted.left;
    edges->top = adjusted.top;
    edges->right = adjusted.right;
    edges->bottom = adjusted.bottom;
    // TRUE: the rectangle was changed.
    if (result)
        *result = TRUE;
    return true;
}

} // namespace golden
