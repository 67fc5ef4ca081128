/*
 * Draws an image fitted inside its item with rounded corners, or a gradient badge with a ring when
 * there is no image. Setting the source turns it into a path and takes the decoded image from a
 * cache that the whole process shares, so painting never reads a file. A prefetch puts a worker's
 * future into a second table under the same path, and the first request for that path collects it
 * and moves the result into the cache. Neither table has a lock, so both belong to the GUI thread;
 * the worker only decodes.
 */
#include "rounded_image.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <future>

namespace quorval {

namespace {

// Runs on the GUI thread or on a worker, so it touches no shared state. A failed read returns a
// null image.
QImage decodeAt(const QString& path)
{
    QImageReader reader(path);
    reader.setScaledSize(QSize(RoundedImage::kDecodeSize, RoundedImage::kDecodeSize));
    // The scaled size has to be set before this read to take effect.
    QImage image = reader.read();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QHash<QString, QImage>& decodedCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, std::shared_future<QImage>>& pendingDecodes()
{
    static QHash<QString, std::shared_future<QImage>> pending;
    return pending;
}

} // namespace

RoundedImage::RoundedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QString RoundedImage::resolve(const QString& source)
{
    if (source.startsWith(QLatin1String("qrc:")))
        return QLatin1Char(':') + QUrl(source).path();
    if (source.startsWith(QLatin1String("file:")))
        return QUrl(source).toLocalFile();
    // "assets/logo.png" and "qrc:/assets/logo.png" both end as ":/assets/logo.png", so they share
    // one cache entry.
    if (source.startsWith(QLatin1Char(':')) || source.startsWith(QLatin1Char('/')))
        return source;
    return QStringLiteral(":/") + source;
}

QImage RoundedImage::decoded(const QString& source)
{
    QHash<QString, QImage>& cache = decodedCache();
    const QString path = resolve(source);
    if (const auto found = cache.constFind(path); found != cache.constEnd())
        return *found;
    QImage image;
    if (const auto started = pendingDecodes().find(path); started != pendingDecodes().end()) {
        // Blocks until the worker is done if the decode is still running.
        image = started->get();
        pendingDecodes().erase(started);
    } else {
        image = decodeAt(path);
    }
    // A null image is stored too, so a missing asset is looked for once and not at every request.
    cache.insert(path, image);
    return image;
}

void RoundedImage::prefetch(const QString& source)
{
    const QString path = resolve(source);
    if (decodedCache().contains(path) || pendingDecodes().contains(path))
        return;
    pendingDecodes().insert(path, std::async(std::launch::async, decodeAt, path).share());
}

void RoundedImage::setSource(const QString& source)
{
    if (source == source_)
        return;
    source_ = source;
    // Set before the signal, because `loaded` notifies through sourceChanged as well.
    image_ = source.isEmpty() ? QImage() : decoded(source);
    Q_EMIT sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius)
{
    if (radius == radius_)
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedImage::setFallbackColor(const QColor& color)
{
    if (color == fallbackColor_)
        return;
    fallbackColor_ = color;
    Q_EMIT fallbackColorChanged();
    update();
}

void RoundedImage::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Fitted inside without cropping, centred.
    QRectF target = bounds;
    if (!image_.isNull()) {
        // A 512 x 512 image in a 200 x 100 item becomes 100 x 100, starting at x = 50.
        QSizeF fitted = QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
        target = QRectF(
            QPointF(bounds.center().x() - fitted.width() / 2, bounds.center().y() - fitted.height() / 2), fitted);
    }
    // At most half the shorter side: a radius of 80 on a 200 x 100 target becomes 50.
    const qreal corner = std::min(radius_, std::min(target.width(), target.height()) / 2);
    QPainterPath clip;
    clip.addRoundedRect(target, corner, corner);
    painter->setClipPath(clip);
    if (!image_.isNull()) {
        painter->drawImage(target, image_);
        return;
    }
    QLinearGradient badge(target.topLeft(), target.bottomRight());
    badge.setColorAt(0, fallbackColor_.lighter(125));
    badge.setColorAt(1, fallbackColor_.darker(140));
    painter->fillRect(target, badge);
    // A ring in the middle marks it as the app's own badge.
    QPen ring(QColor(255, 255, 255, 215));
    ring.setWidthF(target.width() * 0.1);
    painter->setPen(ring);
    painter->setBrush(Qt::NoBrush);
    // On a target 100 wide the pen is 10 and the radius 24, so the ring covers 19 to 29 from the
    // centre.
    const qreal r = target.width() * 0.24;
    painter->drawEllipse(target.center(), r, r);
}

} // namespace quorval
