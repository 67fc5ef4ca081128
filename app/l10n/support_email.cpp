#include "l10n/support_email.h"

namespace quorval {

QString supportEmailAddress()
{
    return QStringLiteral(QUORVAL_SUPPORT_EMAIL);
}

} // namespace quorval
