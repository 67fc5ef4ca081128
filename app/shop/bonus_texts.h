#pragma once

// The texts of the shop's bonus cards, and the identity test of the
// shop's reload policy.

#include <QString>

#include <optional>

#include "l10n/count_texts.h"

namespace quorval {

class AppLocalizations;

// The welcome and share bonuses by their own titles, others by their name.
QString bonusTitle(const AppLocalizations& messages, const QString& name);
// loyalty_BONUS reads Loyalty Bonus.
QString humanizeBonusName(const QString& name);

// False while signed out, true when forced, else whether the identity is
// another than the last one.
bool shopIdentityChanged(
    const QString& identity, bool force, bool signedIn, const std::optional<QString>& lastIdentity);

} // namespace quorval
