#pragma once

#include <QImage>
#include <QStringList>

namespace quorval_testing {

// Every QR code zbar finds in the image, as UTF-8 text; empty when none.
QStringList readQrCodes(const QImage& image);

} // namespace quorval_testing
