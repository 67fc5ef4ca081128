#pragma once

// The shop area's logging categories, defined in shop_logging.cpp.

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcShop)

} // namespace quorval
