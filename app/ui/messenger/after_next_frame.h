#pragma once

#include <functional>

class QObject;
class QQuickWindow;

namespace quorval {

// Runs `callback` once after the window's next frame, on the GUI thread,
// unless `receiver` is gone by then. A frame is requested for it: an idle
// window draws none by itself, and the callback would wait for the next
// unrelated change. A window that cannot draw (none, or not exposed) has
// no next frame, so the callback runs on the next turn of the event loop.
void callAfterNextFrame(QQuickWindow* window, QObject* receiver, std::function<void()> callback);

} // namespace quorval
