#pragma once

// The host's logging categories, all defined in host_logging.cpp.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTunnelPlugin)
