#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorval {

// The soft shadow of a rounded box: the box grown by the spread radius,
// blurred by the blur radius and moved by the offset. The item centres
// itself on the box it shadows (anchors.centerIn) and is large enough to
// hold the whole blur.
class BoxShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal boxWidth READ boxWidth WRITE setBoxWidth NOTIFY changed)
    Q_PROPERTY(qreal boxHeight READ boxHeight WRITE setBoxHeight NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY changed)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY changed)
    Q_PROPERTY(qreal spreadRadius READ spreadRadius WRITE setSpreadRadius NOTIFY changed)

public:
    explicit BoxShadow(QQuickItem* parent = nullptr);

    // The blur's standard deviation for a blur radius.
    static double sigmaFor(double blurRadius);
    // How far the shadow may reach beyond the box on any side.
    static double reach(double blurRadius, double spreadRadius, double offsetX, double offsetY);
    // Box sizes of three box blurs that together approximate a Gaussian.
    static std::vector<int> boxesFor(double sigma);
    // Blurs an 8-bit alpha mask in place.
    static void blurAlpha(QImage& mask, double sigma);

    qreal boxWidth() const { return boxWidth_; }
    void setBoxWidth(qreal value);
    qreal boxHeight() const { return boxHeight_; }
    void setBoxHeight(qreal value);
    qreal radius() const { return radius_; }
    void setRadius(qreal value);
    const QColor& color() const { return color_; }
    void setColor(const QColor& value);
    qreal offsetX() const { return offsetX_; }
    void setOffsetX(qreal value);
    qreal offsetY() const { return offsetY_; }
    void setOffsetY(qreal value);
    qreal blurRadius() const { return blurRadius_; }
    void setBlurRadius(qreal value);
    qreal spreadRadius() const { return spreadRadius_; }
    void setSpreadRadius(qreal value);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void setValue(qreal& field, qreal value);
    void refresh();

    qreal boxWidth_ = 0;
    qreal boxHeight_ = 0;
    qreal radius_ = 0;
    QColor color_ = QColor(0, 0, 0, 64);
    qreal offsetX_ = 0;
    qreal offsetY_ = 0;
    qreal blurRadius_ = 0;
    qreal spreadRadius_ = 0;
    QImage mask_;
    bool maskStale_ = true;
};

} // namespace quorval
