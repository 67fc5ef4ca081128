/*
 * Defines the logging category shared by the support code's debug messages, so that Qt's logging
 * rules can switch them together.
 */
#include "support/support_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcSupport, "quorval.support")

} // namespace quorval
