#pragma once

#include <QColor>
#include <QLineF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;

namespace quorval {

// The landing screen's background: a corner-to-corner gradient under thin
// parallel diagonal lines in the accent colour.
class LandingBackdropPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY changed)

public:
    struct Colors {
        QColor start;
        QColor end;
        QColor line;
    };

    explicit LandingBackdropPainter(QQuickItem* parent = nullptr);

    const QColor& accentColor() const { return accentColor_; }
    void setAccentColor(const QColor& color);
    bool isDark() const { return isDark_; }
    void setIsDark(bool dark);

    // The painter is drawn again only when this answers true for the one
    // it replaces.
    bool shouldRepaint(const LandingBackdropPainter& old) const;

    static Colors colorsFor(const QColor& accent, bool dark);
    // Thirty lines, 100 apart along the top edge, however wide the canvas.
    static std::vector<QLineF> linesFor(const QSizeF& size);
    static void paintBackdrop(QPainter& painter, const QSizeF& size, const QColor& accent, bool dark);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor accentColor_ = QColor(0x16, 0xBF, 0xD8);
    bool isDark_ = false;
};

} // namespace quorval
