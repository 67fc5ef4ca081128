/*
 * The build must define QUORVAL_APP_VERSION as a quoted string literal.
 */
#include "core/package_info.h"

namespace quorval {

QString packageVersion()
{
    return QStringLiteral(QUORVAL_APP_VERSION);
}

} // namespace quorval
