#pragma once

#include <QObject>

#include <memory>

namespace quorval {

// Owns a QObject and deletes it from the event loop. A coroutine resumed by
// a network reply's finished signal runs inside that signal: deleting the
// reply, or the client that owns it, there would delete it under its own
// call.
struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object)
            object->deleteLater();
    }
};

template <typename T> using LaterDeleted = std::unique_ptr<T, DeleteLater>;

} // namespace quorval
