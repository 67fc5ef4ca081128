/*
 * Defines the tunnel's logging category, which Qt filters by name.
 */
#include "host_logging.h"

Q_LOGGING_CATEGORY(lcTunnelPlugin, "quorval.host.tunnel")
