#pragma once

#include "view/engine.h"

#include <memory>

namespace engine {

// Creates the engine for a project and its view at the host window's
// client size, and starts the app. A controller whose module could not be
// loaded has no engine: the host treats that as a window that cannot be
// created.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const { return engine_.get(); }
    EngineView* view() const { return engine_ ? &engine_->view() : nullptr; }
    const QString& error() const { return error_; }

    // Asks for a frame even when nothing changed, so a callback waiting for
    // the next frame is not left waiting.
    void forceRedraw();

private:
    std::unique_ptr<Engine> engine_;
    QString error_;
};

} // namespace engine
