/*
 * Holds the single definition behind each category that the header declares; the quoted names are
 * what Qt's logging filter rules match against.
 */
#include "core/core_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcDeviceIdentity, "quorval.shell.device")
Q_LOGGING_CATEGORY(lcStore, "quorval.store")
Q_LOGGING_CATEGORY(lcShellConnectivity, "quorval.shell.connectivity")
Q_LOGGING_CATEGORY(lcIconFont, "quorval.shell.iconfont")
Q_LOGGING_CATEGORY(lcSettings, "quorval.settings")
Q_LOGGING_CATEGORY(lcStartupTrace, "StartupTrace")
Q_LOGGING_CATEGORY(lcViewLoader, "quorval.views")
Q_LOGGING_CATEGORY(lcUrlLauncher, "quorval.urls")

} // namespace quorval
