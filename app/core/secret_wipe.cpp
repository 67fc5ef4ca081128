#include "core/secret_wipe.h"

#include <algorithm>

namespace quorval {

void wipeSecret(QString& text)
{
    // A literal's storage is read-only and has no header to count copies.
    if (text.data_ptr().isMutable())
        std::fill_n(const_cast<QChar*>(text.constData()), text.size(), QLatin1Char('0'));
    text = QString();
}

void wipeSecret(QByteArray& bytes)
{
    if (bytes.data_ptr().isMutable())
        std::fill_n(const_cast<char*>(bytes.constData()), bytes.size(), '\0');
    bytes = QByteArray();
}

} // namespace quorval
