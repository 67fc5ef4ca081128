#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The label pill's background: a fully rounded pill with a thin border,
// cut by the face's circle so it never pokes out of the button.
class ConnectionLabelPill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
    Q_PROPERTY(QColor border READ border WRITE setBorder NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    // The face's circle in the pill's own coordinates.
    Q_PROPERTY(QPointF clipCentre READ clipCentre WRITE setClipCentre NOTIFY changed)
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY changed)

public:
    explicit ConnectionLabelPill(QQuickItem* parent = nullptr);

    // The pill of `size` cut by the circle; a radius of 0 cuts nothing.
    static QPainterPath shape(const QSizeF& size, QPointF clipCentre, qreal clipRadius);

    QColor fill() const { return fill_; }
    void setFill(const QColor& color);
    QColor border() const { return border_; }
    void setBorder(const QColor& color);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);
    QPointF clipCentre() const { return clipCentre_; }
    void setClipCentre(QPointF centre);
    qreal clipRadius() const { return clipRadius_; }
    void setClipRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    template <typename T> void set(T& field, const T& value);

    QColor fill_;
    QColor border_;
    qreal borderWidth_ = 1;
    QPointF clipCentre_;
    qreal clipRadius_ = 0;
};

} // namespace quorval
