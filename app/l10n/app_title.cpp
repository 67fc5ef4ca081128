#include "l10n/app_title.h"

#include "l10n/app_localizations.h"

namespace quorval {

QString generatedTitle(const AppLocalizations* messages)
{
    // The name in its native form where the caption has one (Arabic,
    // Japanese, Korean, Russian, Chinese), the Latin name elsewhere. The
    // caption is no view of ours: no direction mark.
    return messages ? messages->undirected().appTitle() : QStringLiteral("Quorval");
}

} // namespace quorval
