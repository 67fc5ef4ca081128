#include "l10n/app_title.h"

#include "l10n/app_localizations.h"

namespace quorval {

QString generatedTitle(const AppLocalizations* messages)
{
    // The name in its native form where the caption has one (Arabic,
    // Japanese, Korean, Russian, Chinese), the Latin name elsewhere.
    return messages ? messages->appTitle() : QStringLiteral("Quorval");
}

} // namespace quorval
