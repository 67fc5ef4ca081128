/*
 * Paints a shaded disc over a soft shadow, both sized from the diameter. The setters ignore an
 * unchanged value, otherwise they signal and request a repaint; paint draws the shadow first so
 * that the disc covers its middle.
 */
#include "connection/visuals/connect_button_ring.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace quorval {

ConnectButtonRing::ConnectButtonRing(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

qreal ConnectButtonRing::shadowReach(qreal diameter)
{
    // Below a diameter of about 44 the floor of 4 applies; a diameter of 200 gives 18.
    return qMax<qreal>(4, diameter * 0.09);
}

void ConnectButtonRing::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, diameter_))
        return;
    diameter_ = diameter;
    Q_EMIT changed();
    update();
}

void ConnectButtonRing::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    Q_EMIT changed();
    update();
}

void ConnectButtonRing::paint(QPainter* painter)
{
    if (diameter_ <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    const qreal radius = diameter_ / 2;
    const qreal reach = shadowReach(diameter_);

    // The shadow sits a little below the disc; stronger on dark pages,
    // where a faint one would vanish.
    const QPointF shadowCentre = centre + QPointF(0, reach * shadowDrop);
    QRadialGradient shadow(shadowCentre, radius + reach);
    const qreal strength = dark_ ? 0.55 : 0.28;
    // Puts the disc's radius on the gradient's 0 to 1 scale. For a diameter of 200 that is 100 /
    // 118, so the shadow keeps full strength out to 92 and fades to nothing at 118.
    const qreal inner = radius / (radius + reach);
    shadow.setColorAt(0, QColor(4, 28, 44, int(255 * strength)));
    shadow.setColorAt(inner * 0.92, QColor(4, 28, 44, int(255 * strength)));
    shadow.setColorAt(1, QColor(4, 28, 44, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shadow);
    painter->drawEllipse(shadowCentre, radius + reach, radius + reach);

    // The gradient runs between corners of the disc's bounding square, so the disc shows only the
    // stretch from about 0.15 to 0.85 and neither end colour appears pure.
    QLinearGradient face(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    face.setColorAt(0.0, QColor::fromRgb(0x9B, 0xEE, 0xF8));
    face.setColorAt(0.35, QColor::fromRgb(0x16, 0xBF, 0xD8));
    face.setColorAt(0.7, QColor::fromRgb(0x00, 0x8C, 0xA8));
    face.setColorAt(1.0, QColor::fromRgb(0x07, 0x2F, 0x52));
    painter->setBrush(face);
    painter->drawEllipse(centre, radius, radius);
}

} // namespace quorval
