/*
 * Defines two logging categories, with no minimum level set for either.
 */
#include "ui/ui_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcMessenger, "quorval.messenger")
Q_LOGGING_CATEGORY(lcPull, "quorval.shell.views")

} // namespace quorval
