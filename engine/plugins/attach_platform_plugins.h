#pragma once

namespace engine {
class Engine;
}

namespace engine::plugins {

// Registers the four platform plug-ins with the engine, each under its
// registration name, in the order of kRegistrationOrder: network
// connectivity, image-gallery saver, share sheet, URL launcher. Call it on
// the GUI thread: the plug-ins keep that thread's runner for the work that
// must happen there.
void AttachPlatformPlugins(engine::Engine& engine);

} // namespace engine::plugins
