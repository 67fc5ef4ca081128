/*
 * Declares the account log category, so several sources share one definition.
 */
#pragma once

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcAccountScreens)

} // namespace quorval
