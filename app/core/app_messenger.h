#pragma once

namespace engine {
class BinaryMessenger;
}

namespace quorval {

// The app's end of the host channels, set by the entry point before
// anything else runs and cleared when the engine shuts down.
engine::BinaryMessenger* appMessenger();
void setAppMessenger(engine::BinaryMessenger* messenger);

} // namespace quorval
