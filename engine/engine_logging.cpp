/*
 * Defines the logging category that the engine's own messages go through.
 */
#include "engine_logging.h"

namespace engine {

Q_LOGGING_CATEGORY(lcEngine, "quorval.engine")

} // namespace engine
