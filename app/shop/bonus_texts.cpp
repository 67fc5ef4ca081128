/*
 * Turns bonus names into card titles and tells whether the shop's identity has changed.
 */
#include "shop/bonus_texts.h"

#include "l10n/app_localizations.h"

#include <QStringList>

#include <cmath>

namespace quorval {

QString bonusTitle(const AppLocalizations& messages, const QString& name)
{
    if (name == QLatin1String("welcome_bonus"))
        return messages.welcomeBonus();
    if (name == QLatin1String("share_bonus"))
        return messages.shareBonus();
    return humanizeBonusName(name);
}

QString humanizeBonusName(const QString& name)
{
    if (name.isEmpty())
        return name;
    QStringList words;
    for (const QString& word : QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '))) {
        // Doubled, leading or trailing separators give empty parts; skipping them keeps single
        // spaces, so "_big__SALE" reads "Big Sale".
        if (word.isEmpty())
            continue;
        words << word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

bool shopIdentityChanged(const QString& identity, bool force, bool signedIn, const std::optional<QString>& lastIdentity)
{
    // Signed out wins over force. With no last identity, the first signed-in call counts as a
    // change.
    if (!signedIn)
        return false;
    if (force)
        return true;
    return !lastIdentity || *lastIdentity != identity;
}

} // namespace quorval
