#pragma once

// A payment as POST /payment answers it: the "data" the payment sheet
// follows until the payment settles.

#include "core/json_read.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorval {

struct PaymentAnswer {
    // What the sheet asks the payment's status by.
    std::int64_t id = 0;
    // In its text form; "" when absent.
    std::string status;
    // The page a redirect or code payment is paid on; "" for none.
    std::string redirectUrl;
    // The promotion's percentage, when the answer gives it as an integer.
    std::optional<std::int64_t> promoDiscount;

    // "data" must be a map whose "id" is an integer.
    static PaymentAnswer fromJson(const Json& data);
};

} // namespace quorval
