/*
 * Builds the engine in a local and stores it only once it has loaded and run, so after a failed
 * load engine_ stays null, error_ has the reason and forceRedraw does nothing.
 */
#include "view/view_controller.h"
#include "engine_logging.h"

namespace engine {

ViewController::ViewController(int width, int height, const EngineProject& project)
{
    auto engine = std::make_unique<Engine>(project, width, height);
    if (!engine->load()) {
        error_ = engine->error();
        qCWarning(lcEngine).noquote() << error_;
        return;
    }
    engine->run();
    engine_ = std::move(engine);
}

ViewController::~ViewController() = default;

void ViewController::forceRedraw()
{
    if (engine_)
        engine_->view().forceRedraw();
}

} // namespace engine
