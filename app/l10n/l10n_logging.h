#pragma once

// The localisation's logging categories, all defined in l10n_logging.cpp.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcL10n)

} // namespace quorval
