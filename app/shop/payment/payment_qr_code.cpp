/*
 * Turns a text into a grid of QR modules and paints it centred on white. setText() encodes at once
 * and keeps the grid in modules_, row by row, so paint() only reads it and a margin change needs
 * no new encoding.
 */
#include "shop/payment/payment_qr_code.h"

#include <QPainter>

#include <qrencode.h>

namespace quorval {

PaymentQrCode::PaymentQrCode(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    encode();
}

void PaymentQrCode::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // Encoding comes before the signal because moduleCount is notified by textChanged too and must
    // already be the new one.
    encode();
    Q_EMIT textChanged();
    update();
}

void PaymentQrCode::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, margin_))
        return;
    margin_ = margin;
    Q_EMIT marginChanged();
    update();
}

void PaymentQrCode::encode()
{
    size_ = 0;
    modules_.clear();
    const QByteArray data = text_.toUtf8();
    // Version 0: the smallest that holds the text.
    QRcode* code = QRcode_encodeData(
        int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_L);
    // A text that cannot be encoded leaves size_ at 0, and paint() then draws the white ground
    // alone.
    if (!code)
        return;
    size_ = code->width;
    modules_.resize(std::size_t(size_) * std::size_t(size_));
    // The lowest bit of a libqrencode byte tells black from white; the others describe the
    // module's role.
    for (int i = 0; i < size_ * size_; ++i)
        modules_[std::size_t(i)] = (code->data[i] & 1) != 0;
    QRcode_free(code);
}

void PaymentQrCode::paint(QPainter* painter)
{
    painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
    if (size_ == 0)
        return;
    const qreal side = std::min(width(), height()) - 2 * margin_;
    if (side <= 0)
        return;
    // Whole pixels per module keep the code crisp for a scanner.
    const qreal unit = std::max<qreal>(1, std::floor(side / size_));
    // In a 220 px square with margin 10 and 29 modules, side is 200, unit 6 and drawn 174, so the
    // code starts 23 px in.
    const qreal drawn = unit * size_;
    const qreal left = (width() - drawn) / 2;
    const qreal top = (height() - drawn) / 2;
    for (int row = 0; row < size_; ++row)
        for (int column = 0; column < size_; ++column)
            if (modules_[std::size_t(row) * std::size_t(size_) + std::size_t(column)])
                painter->fillRect(QRectF(left + column * unit, top + row * unit, unit, unit), Qt::black);
}

} // namespace quorval
