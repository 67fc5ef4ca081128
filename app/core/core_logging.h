#pragma once

// The foundation's logging categories, all defined in core_logging.cpp.
// Each area keeps its own names so that one binary can link every area.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcDeviceIdentity)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcShellConnectivity)
Q_DECLARE_LOGGING_CATEGORY(lcIconFont)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcStartupTrace)
Q_DECLARE_LOGGING_CATEGORY(lcViewLoader)
Q_DECLARE_LOGGING_CATEGORY(lcUrlLauncher)

} // namespace quorval
