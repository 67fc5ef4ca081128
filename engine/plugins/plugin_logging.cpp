/*
 * Gives each declared logging category its one definition and its filter name.
 */
#include "plugins/plugin_logging.h"

namespace engine::plugins {

Q_LOGGING_CATEGORY(lcPluginConnectivity, "quorval.plugins.connectivity")
Q_LOGGING_CATEGORY(lcPluginGallerySaver, "quorval.plugins.gallery_saver")

} // namespace engine::plugins
