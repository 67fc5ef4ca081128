#pragma once

// The shell's logging categories, all defined in shell_logging.cpp. Each
// area keeps its own names so that one binary can link every area.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDeviceIdentity)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcMessenger)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)
Q_DECLARE_LOGGING_CATEGORY(lcShellConnectivity)
Q_DECLARE_LOGGING_CATEGORY(lcIconFont)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcStartupTrace)
Q_DECLARE_LOGGING_CATEGORY(lcPull)
Q_DECLARE_LOGGING_CATEGORY(lcViewLoader)

} // namespace quorval
