#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The connect button's outer disc: a soft shadow and the four-stop
// diagonal gradient from light cyan to navy. The item is larger than the
// disc by the shadow's reach, and the disc is centred in it.
class ConnectButtonRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // How far the shadow, dropped a little below the disc, reaches past it
    // on any side: the item needs that much room or the shadow is cut.
    Q_PROPERTY(qreal reach READ reach NOTIFY changed)

public:
    explicit ConnectButtonRing(QQuickItem* parent = nullptr);

    static qreal shadowReach(qreal diameter);
    // The shadow's drop below the disc, as a share of its reach.
    static constexpr qreal shadowDrop = 0.35;
    qreal reach() const { return shadowReach(diameter_) * (1 + shadowDrop); }

    qreal diameter() const { return diameter_; }
    void setDiameter(qreal diameter);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    qreal diameter_ = 0;
    bool dark_ = false;
};

} // namespace quorval
