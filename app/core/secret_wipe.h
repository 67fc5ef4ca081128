#pragma once

#include <QByteArray>
#include <QString>

namespace quorval {

// Overwrites a secret where it is stored and then empties the variable.
// Qt's texts share their storage between copies, and a fill or a clear
// would only detach this copy and leave the digits in every other one (a
// view's copy, a request body): the shared storage itself is overwritten,
// so that every copy made from it reads zeros. Storage that cannot be
// written (a literal) is only let go of.
void wipeSecret(QString& text);
void wipeSecret(QByteArray& bytes);

} // namespace quorval
