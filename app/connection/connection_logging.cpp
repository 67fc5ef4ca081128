/*
 * Defines the logging categories, each under a dotted "quorval.connection." name that Qt logging
 * filter rules can match.
 */
#include "connection/connection_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcConnectionConfig, "quorval.connection.config")
Q_LOGGING_CATEGORY(lcNodeSelectionStep, "quorval.connection.nodeselection")
Q_LOGGING_CATEGORY(lcVmxProvider, "quorval.connection.vmxprovider")
Q_LOGGING_CATEGORY(lcDashboard, "quorval.connection.dashboard")

} // namespace quorval
