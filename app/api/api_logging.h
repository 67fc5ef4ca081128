#pragma once

// The service API's logging categories, all defined in api_logging.cpp.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcApiProvider)
Q_DECLARE_LOGGING_CATEGORY(lcApiService)
Q_DECLARE_LOGGING_CATEGORY(lcNetworkManager)
Q_DECLARE_LOGGING_CATEGORY(lcHttpClient)

} // namespace quorval
