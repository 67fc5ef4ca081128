#pragma once

// The shell's logging categories, all defined in shell_logging.cpp. Each
// area keeps its own names so that one binary can link every area.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)

} // namespace quorval
