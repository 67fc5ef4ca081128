/*
 * Copies an image into tightly packed grey bytes, lets a zbar scanner limited to QR codes read
 * them, and returns each symbol's text; a null image or failed scan gives an empty list.
 */
#include "support/qr_reader.h"

#include <zbar.h>

#include <memory>

namespace quorval_testing {

QStringList readQrCodes(const QImage& image)
{
    QStringList found;
    if (image.isNull())
        return found;
    // zbar scans 8-bit grey rows packed without padding.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(grey.width() * grey.height());
    // QImage pads each row to a multiple of four bytes, so a 101-pixel row takes 104; only the
    // first 101 are copied.
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());

    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // Turning every symbology off must come first, or it would undo the QR setting.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> frame(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(frame.get(), static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()));
    // With no cleanup handler zbar never frees the bytes; `pixels` must outlive `frame`, and does
    // by being declared first.
    zbar::zbar_image_set_data(frame.get(), pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), frame.get()) <= 0)
        return found;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(frame.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        const char* data = zbar::zbar_symbol_get_data(symbol);
        const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
        // The explicit length keeps a zero byte inside the text.
        found << QString::fromUtf8(data, static_cast<qsizetype>(length));
    }
    return found;
}

} // namespace quorval_testing
