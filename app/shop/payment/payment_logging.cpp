/*
 * Defines the payment logging category, which logging rules can filter by name.
 */
#include "shop/payment/payment_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcPayment, "quorval.shop.payment")

} // namespace quorval
