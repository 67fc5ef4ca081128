/*
 * Supplies the support address, fixed at compile time by a macro.
 */
#include "l10n/support_email.h"

namespace quorval {

QString supportContactAddress()
{
    return QStringLiteral(QUORVAL_SUPPORT_ADDRESS);
}

} // namespace quorval
