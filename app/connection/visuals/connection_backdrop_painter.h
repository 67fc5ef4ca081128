#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The plain backdrop behind a pose picture, light or dark. It repaints
// only when the dark flag changes (or its size does). Circular when the
// connect button clips it to its face.
class ConnectionBackdropPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool circular READ circular WRITE setCircular NOTIFY circularChanged)

public:
    explicit ConnectionBackdropPainter(QQuickItem* parent = nullptr);

    static QColor colorFor(bool dark);
    // Whether a painter with `next` must repaint what one with `previous`
    // drew.
    static bool shouldRepaint(bool previous, bool next) { return previous != next; }

    bool dark() const { return dark_; }
    void setDark(bool dark);
    bool circular() const { return circular_; }
    void setCircular(bool circular);
    int paintCount() const { return paintCount_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void darkChanged();
    void circularChanged();

private:
    bool dark_ = false;
    bool circular_ = false;
    int paintCount_ = 0;
};

} // namespace quorval
