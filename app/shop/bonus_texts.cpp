#include "shop/bonus_texts.h"

#include "l10n/app_localizations.h"

#include <QStringList>

#include <cmath>

namespace quorval {

namespace {

QString wholeOrOneDecimal(double value)
{
    if (std::floor(value) == value)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 1);
}

} // namespace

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
        if (word.isEmpty())
            continue;
        words << word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString bonusDurationText(const AppLocalizations& messages, double days)
{
    if (days >= 1.0)
        return messages.daysShort(wholeOrOneDecimal(days));
    const double hours = days * 24.0;
    if (hours < 1.0)
        return messages.minutesShort(static_cast<qint64>(std::llround(hours * 60.0)));
    return messages.hoursShort(wholeOrOneDecimal(hours));
}

bool shopIdentityChanged(const QString& identity, bool force, bool signedIn, const std::optional<QString>& lastIdentity)
{
    if (!signedIn)
        return false;
    if (force)
        return true;
    return !lastIdentity || *lastIdentity != identity;
}

} // namespace quorval
