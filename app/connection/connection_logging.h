#pragma once

// The connection's logging categories, all defined in
// connection_logging.cpp.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcConnectionConfig)
Q_DECLARE_LOGGING_CATEGORY(lcNodeSelectionStep)
Q_DECLARE_LOGGING_CATEGORY(lcVmxProvider)
Q_DECLARE_LOGGING_CATEGORY(lcDashboard)

} // namespace quorval
