/*
 * Holds one process-wide pointer, null until set; it is stored and returned, never deleted here.
 */
#include "core/app_messenger.h"

namespace quorval {

namespace {
engine::BinaryMessenger* currentMessenger = nullptr;
}

engine::BinaryMessenger* appMessenger()
{
    return currentMessenger;
}

void setAppMessenger(engine::BinaryMessenger* messenger)
{
    currentMessenger = messenger;
}

} // namespace quorval
