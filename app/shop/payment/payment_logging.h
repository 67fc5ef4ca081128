/*
 * Declares the payment logging category for the code that logs to it.
 */
#pragma once

#include <QLoggingCategory>

namespace quorval {

Q_DECLARE_LOGGING_CATEGORY(lcPayment)

} // namespace quorval
