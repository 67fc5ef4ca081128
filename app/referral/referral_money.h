#pragma once

#include <QString>

namespace quorval {

class AppLocalizations;

// An AUD amount in cents as the referral tabs show it.
QString formatReferralAud(double cents);

// The localised name of one of the five standard tiers; any other name
// unchanged.
QString tierDisplayName(const AppLocalizations& texts, const QString& name);

} // namespace quorval
