/*
 * Defines the logging category that the localisation code writes to.
 */
#include "l10n/l10n_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcL10n, "quorval.l10n")

} // namespace quorval
