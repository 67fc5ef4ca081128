/*
 * Defines lcShop once; logging rules address it as "quorval.shop".
 */
#include "shop/shop_logging.h"

namespace quorval {

Q_LOGGING_CATEGORY(lcShop, "quorval.shop")

} // namespace quorval
