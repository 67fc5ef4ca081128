/*
 * Defines the log category that filter rules address as "quorval.account".
 */
#include "account/account_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcAccountScreens, "quorval.account")

} // namespace quorval
