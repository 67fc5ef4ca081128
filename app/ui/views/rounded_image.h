#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// An image asset drawn fitted inside the item without cropping and
// clipped to rounded corners with anti-aliasing. Each asset is decoded
// once, at 512 x 512, however large it is drawn. A missing asset draws a
// plain badge in `fallbackColor` instead, so the layout never changes.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // An asset name such as "assets/logo.png", or a "qrc:" or file URL.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor fallbackColor READ fallbackColor WRITE setFallbackColor NOTIFY fallbackColorChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    static constexpr int kDecodeSize = 512;

    // The resource path an asset name or URL refers to.
    static QString resolve(const QString& source);
    // The decoded image, shared by every view that shows it; null when the
    // asset does not exist.
    static QImage decoded(const QString& source);
    // Starts decoding an asset on a worker thread, so that the first view
    // that shows it finds it ready (or waits for the rest) instead of
    // decoding it itself. GUI thread only, like decoded().
    static void prefetch(const QString& source);

    const QString& source() const { return source_; }
    void setSource(const QString& source);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    const QColor& fallbackColor() const { return fallbackColor_; }
    void setFallbackColor(const QColor& color);
    bool loaded() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();
    void fallbackColorChanged();

private:
    QString source_;
    QImage image_;
    qreal radius_ = 0;
    QColor fallbackColor_ = QColor(0x00, 0x8C, 0xA8);
};

} // namespace quorval
