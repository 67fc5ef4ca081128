/*
 * Reads a payment answer; "id" is required, while the other values may be missing.
 */
#include "api/records/payment.h"

namespace quorval {

PaymentAnswer PaymentAnswer::fromJson(const Json& data)
{
    read::object(data, "a payment");
    std::optional<std::int64_t> promoDiscount;
    // An integer 10 is kept, whereas 10.5 or "10" leaves the discount empty and does not fail the
    // payment.
    if (const Json* discount = read::field(data, "promo_discount"); discount && discount->is_number_integer())
        promoDiscount = read::integerValue(*discount, "promo_discount");
    return PaymentAnswer {
        .id = read::requiredInteger(data, "id"),
        .status = read::text(data, "status"),
        .redirectUrl = read::text(data, "redirect_url"),
        .promoDiscount = promoDiscount,
    };
}

} // namespace quorval
