#pragma once

// The window system's sizing message on Windows, without Qt, so that the
// platform checks can send it synthetic messages.

#ifndef _WIN32
#error "golden_sizing_win.h is for Windows builds only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace golden {

// WM_SIZING: the dragged rectangle (the window's edges, physical pixels)
// adjusted in place to keep the golden ratio. True, with the window
// procedure's answer in `result`, when the message is one with a rectangle
// and a known edge; anything else is left alone.
bool HandleSizingMessage(UINT message, WPARAM edge, LPARAM rect, LRESULT* result);

} // namespace golden
