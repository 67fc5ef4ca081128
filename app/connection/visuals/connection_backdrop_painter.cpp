/*
 * Fills the item with one opaque colour chosen by the dark flag, clipped to an ellipse when
 * circular is set. A real change of either flag emits its signal and requests a repaint, and
 * paintCount_ counts the paints that follow.
 */
#include "connection/visuals/connection_backdrop_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace quorval {

ConnectionBackdropPainter::ConnectionBackdropPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QColor ConnectionBackdropPainter::colorFor(bool dark)
{
    return dark ? QColor::fromRgba(0xFF153E54) : QColor::fromRgba(0xFFDDF5FB);
}

void ConnectionBackdropPainter::setDark(bool dark)
{
    if (!shouldRepaint(dark_, dark))
        return;
    dark_ = dark;
    Q_EMIT darkChanged();
    update();
}

void ConnectionBackdropPainter::setCircular(bool circular)
{
    if (circular == circular_)
        return;
    circular_ = circular;
    Q_EMIT circularChanged();
    update();
}

void ConnectionBackdropPainter::paint(QPainter* painter)
{
    ++paintCount_;
    const QRectF canvas(0, 0, width(), height());
    if (circular_) {
        QPainterPath circle;
        // The ellipse fills the item's bounds, so it is a true circle only when width and height
        // are equal.
        circle.addEllipse(canvas);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(circle);
    }
    painter->fillRect(canvas, colorFor(dark_));
}

} // namespace quorval
