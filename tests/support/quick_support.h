#pragma once

// Helpers for tests that render views.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSet>
#include <QString>

#include <cstdlib>

namespace testing_support {

// Writes a rendered view for a person to look at, only when
// QUORVAL_GALLERY_DIR names a folder: tests write nothing outside their own
// folders otherwise.
inline void saveForLooking(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVAL_GALLERY_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

// The item of that object name at or below `root`, depth first. Views made
// by repeaters and loaders are items below their parent item, not always
// its QObject children, so findChild misses them.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The item's box in window coordinates.
inline QRectF sceneBox(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The opacity the item is drawn with: its own times its parents'.
inline qreal drawnOpacity(const QQuickItem* item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// How many different colours a grabbed window has inside `box` (window
// coordinates), counted up to `enough`: 1 for a flat fill, where nothing
// was drawn.
inline int coloursIn(const QImage& image, const QRectF& box, int enough = 8)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect() & image.rect();
    QSet<QRgb> seen;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= enough)
                return enough;
        }
    }
    return static_cast<int>(seen.size());
}

// The grabbed window's colour at a point in window coordinates.
inline QColor colourAt(const QImage& image, QPointF point)
{
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

// Whether two colours differ by at most `tolerance` in each channel.
inline bool closeColours(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether `item` is drawn at full opacity and size: the entrance animations
// of the item and of everything around it have run.
inline bool isFullyShown(const QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    for (; item; item = item->parentItem()) {
        if (item->opacity() != 1 || item->scale() != 1)
            return false;
    }
    return true;
}

} // namespace testing_support
