#pragma once

// The engine's logging categories, all defined in engine_logging.cpp.

#include <QLoggingCategory>

namespace engine {

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

} // namespace engine
