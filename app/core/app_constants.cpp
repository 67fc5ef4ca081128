/*
 * Restores the shared currency texts and picks the text put before an amount.
 */
#include "core/app_constants.h"

namespace quorval {

void AppConstants::reset()
{
    audName = QStringLiteral("AUD");
    usdName = QStringLiteral("USD");
    audLabel = QStringLiteral("A$");
    usdLabel = QStringLiteral("US$");
}

QString currencyLabel(const QString& name, const QString& fallback, const QString& code)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && trimmed != code)
        return trimmed + QLatin1Char(' ');
    // Returned as given, with no space added.
    return fallback;
}

} // namespace quorval
