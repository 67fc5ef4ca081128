/*
 * Defines two logging categories that Qt filter rules match by name.
 */
#include "shell/shell_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcApp, "quorval.app")
Q_LOGGING_CATEGORY(lcRouter, "quorval.shell.navigation")

} // namespace quorval
