#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;

namespace quorval {

// Error-correction levels, from the densest code (L, about 7 % may be lost)
// to the sturdiest (H, about 30 %, enough for a logo over its centre).
enum class QrLevel { L, M, Q, H };

// The modules of one encoded QR code, row by row, true for dark.
struct QrMatrix {
    int size = 0;
    std::vector<bool> modules;

    bool isNull() const { return size == 0; }
    bool dark(int x, int y) const { return modules[static_cast<size_t>(y) * size + x]; }
};

// Encodes the text as UTF-8 bytes, with the smallest version that holds it.
// The empty text gives a valid code too (a byte segment of length 0); only
// a text too long for any version gives a null matrix.
QrMatrix encodeQr(const QString& text, QrLevel level);

struct QrStyle {
    QColor foreground = Qt::black;
    QColor background = Qt::white;
    // Round modules and round finder patterns instead of squares.
    bool circles = false;
    // Blank margin inside the target on every side, in target units.
    qreal quietZone = 0;
};

// Draws the matrix square and centred in the target, filling it with the
// background first. A null matrix draws the background alone.
void paintQr(QPainter& painter, const QRectF& target, const QrMatrix& matrix, const QrStyle& style);

// The app's one QR code view: the payment sheet shows black squares with a
// quiet margin at level L, the referral poster teal circles without a
// margin at level H.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(Level level READ level WRITE setLevel NOTIFY changed)
    Q_PROPERTY(bool circles READ circles WRITE setCircles NOTIFY changed)
    Q_PROPERTY(qreal quietZone READ quietZone WRITE setQuietZone NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground WRITE setForeground NOTIFY changed)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY changed)
    // Modules per side of the current code; 0 when the text cannot be encoded.
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY changed)

public:
    enum Level { Low, Medium, Quartile, High };
    Q_ENUM(Level)

    explicit QrCodeView(QQuickItem* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    Level level() const { return level_; }
    void setLevel(Level level);
    bool circles() const { return style_.circles; }
    void setCircles(bool circles);
    qreal quietZone() const { return style_.quietZone; }
    void setQuietZone(qreal margin);
    QColor foreground() const { return style_.foreground; }
    void setForeground(const QColor& color);
    QColor background() const { return style_.background; }
    void setBackground(const QColor& color);
    int moduleCount() const { return matrix_.size; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void reencode();
    void restyle();

    QString text_;
    Level level_ = Low;
    QrStyle style_;
    QrMatrix matrix_;
};

} // namespace quorval
