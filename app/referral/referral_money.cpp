/*
 * Shows referral amounts in cents through the app's shared AUD formatter.
 */
#include "referral/referral_money.h"

#include "core/money_format.h"

namespace quorval {

QString formatReferralAud(double cents)
{
    return formatAud(cents);
}

} // namespace quorval
