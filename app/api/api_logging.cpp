/*
 * Defines the logging categories under the names that Qt's filter rules match.
 */
#include "api/api_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcApiProvider, "quorval.api.provider")
Q_LOGGING_CATEGORY(lcApiService, "quorval.api.service")
Q_LOGGING_CATEGORY(lcNetworkManager, "NetworkManager")
Q_LOGGING_CATEGORY(lcHttpClient, "quorval.api.http")

} // namespace quorval
