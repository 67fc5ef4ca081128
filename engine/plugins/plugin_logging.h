#pragma once

// The platform plug-ins' logging categories, all defined in
// plugin_logging.cpp.

#include <QLoggingCategory>

namespace engine::plugins {

Q_DECLARE_LOGGING_CATEGORY(lcPluginConnectivity)
Q_DECLARE_LOGGING_CATEGORY(lcPluginGallerySaver)

} // namespace engine::plugins
