#pragma once

// The shared UI's logging categories, all defined in ui_logging.cpp. Each
// area keeps its own names so that one binary can link every area.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcMessenger)
Q_DECLARE_LOGGING_CATEGORY(lcPull)

} // namespace quorval
