/*
 * Paints a bordered pill that can be cut to a circle. The setters all go through set, which
 * signals and repaints only on a change, and paint builds the outline with shape.
 */
#include "connection/visuals/connection_label_pill.h"

#include <QPainter>

namespace quorval {

ConnectionLabelPill::ConnectionLabelPill(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QPainterPath ConnectionLabelPill::shape(const QSizeF& size, QPointF clipCentre, qreal clipRadius)
{
    QPainterPath pill;
    const qreal radius = qMin(size.width(), size.height()) / 2;
    pill.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    // A radius of zero or less means no clipping.
    if (clipRadius <= 0)
        return pill;
    QPainterPath circle;
    circle.addEllipse(clipCentre, clipRadius, clipRadius);
    return pill.intersected(circle);
}

template <typename T> void ConnectionLabelPill::set(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
    update();
}

void ConnectionLabelPill::setFill(const QColor& color)
{
    set(fill_, color);
}

void ConnectionLabelPill::setBorder(const QColor& color)
{
    set(border_, color);
}

void ConnectionLabelPill::setBorderWidth(qreal width)
{
    set(borderWidth_, width);
}

void ConnectionLabelPill::setClipCentre(QPointF centre)
{
    set(clipCentre_, centre);
}

void ConnectionLabelPill::setClipRadius(qreal radius)
{
    set(clipRadius_, radius);
}

void ConnectionLabelPill::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half its width falls outside. A border of 2 on a 100 by
    // 30 item gives a 98 by 28 path, and the stroke ends at the item's edge.
    const qreal inset = borderWidth_ / 2;
    const QSizeF size(width() - 2 * inset, height() - 2 * inset);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    painter->translate(inset, inset);
    // The clip circle moves into the translated coordinates and shrinks by the inset, so the
    // border drawn along the cut stays inside it.
    const QPainterPath path = shape(size, clipCentre_ - QPointF(inset, inset), clipRadius_ - inset);
    painter->setBrush(fill_);
    painter->setPen(borderWidth_ > 0 ? QPen(border_, borderWidth_) : QPen(Qt::NoPen));
    painter->drawPath(path);
}

} // namespace quorval
