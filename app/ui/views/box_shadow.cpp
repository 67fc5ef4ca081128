/*
 * Paints a rounded box's blurred shadow. Setters that change the geometry go through refresh,
 * which resizes the item and marks its mask stale; the next paint takes a mask from a cache shared
 * by the shadows or draws and blurs a new one. The colour is applied last, on each paint, so
 * changing it keeps the mask.
 */
#include "box_shadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace quorval {

BoxShadow::BoxShadow(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

double BoxShadow::sigmaFor(double blurRadius)
{
    // A radius of 10 gives 6.27; zero or less gives 0, which blurAlpha takes as no blur.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

double BoxShadow::reach(double blurRadius, double spreadRadius, double offsetX, double offsetY)
{
    // The blur has all but faded after three sigmas. With blur 10, spread 2 and offset (0, 4) this
    // is 2 + 18.82 + 4 = 24.82. A negative spread does not reduce it.
    return std::max(0.0, spreadRadius) + 3 * sigmaFor(blurRadius) + std::max(std::abs(offsetX), std::abs(offsetY));
}

// Three box blurs in a row come close to a Gaussian one; this picks widths whose combined variance
// is nearest to sigma squared. For sigma 6.27 the ideal width is 12.59, so lower is 11, upper 13
// and m about 0.66, which gives 11, 13, 13.
std::vector<int> BoxShadow::boxesFor(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths stay odd so that a box has a middle pixel and the blur does not shift the image.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    const int count = static_cast<int>(std::round(m));
    std::vector<int> sizes;
    for (int i = 0; i < passes; ++i)
        sizes.push_back(std::max(1, i < count ? lower : upper));
    return sizes;
}

namespace {

// One pass of a box blur of `size` along rows (`horizontal`) or columns.
// The pixels are read through the raw bits: a scan line asked for per
// pixel checks for sharing each time, and a list's cards blur thousands.
void boxPass(QImage& image, int size, bool horizontal)
{
    const int radius = size / 2;
    if (radius <= 0)
        return;
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    // The stepping below counts one byte per pixel, so the image must be in an 8-bit format such
    // as Alpha8.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Along a row the next pixel is the next byte, along a column the
    // next scan line.
    const qsizetype step = horizontal ? 1 : stride;
    const qsizetype lineStep = horizontal ? stride : 1;
    // The divisor stays the full width at the edges too: pixels outside count as 0, so the shadow
    // fades out there.
    const int divisor = 2 * radius + 1;
    // The line is copied first because results overwrite the pixels that later sums still need.
    std::vector<int> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        uchar* const first = bits + line * lineStep;
        for (int i = 0; i < length; ++i)
            source[static_cast<size_t>(i)] = first[i * step];
        // Starts with the window centred one pixel before the line, so the loop can begin by
        // sliding it. With radius 2 it holds pixels 0 and 1; the first step adds pixel 2 and
        // divides by 5.
        int sum = 0;
        for (int i = -radius - 1; i < radius; ++i)
            sum += (i >= 0 && i < length) ? source[static_cast<size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int in = i + radius;
            const int out = i - radius - 1;
            sum += (in < length) ? source[static_cast<size_t>(in)] : 0;
            sum -= (out >= 0) ? source[static_cast<size_t>(out)] : 0;
            first[i * step] = static_cast<uchar>(sum / divisor);
        }
    }
}

// The blurred masks painted last, by their geometry: the cards of a list
// are all of one size, and each would blur the same mask again.
struct MaskKey {
    // The colour is not part of the key, so shadows that differ only in colour share a mask. A new
    // field that alters the mask's shape must be added here and to the hash.
    QSize pixels;
    qreal ratio;
    // Kept beside the pixel size, since two sizes can round up to the same pixels yet centre the
    // box differently.
    QSizeF size;
    qreal boxWidth;
    qreal boxHeight;
    qreal radius;
    qreal offsetX;
    qreal offsetY;
    qreal blurRadius;
    qreal spreadRadius;
    bool operator==(const MaskKey&) const = default;
};

size_t qHash(const MaskKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.pixels, key.ratio, key.size.width(), key.size.height(), key.boxWidth, key.boxHeight,
        key.radius, key.offsetX, key.offsetY, key.blurRadius, key.spreadRadius);
}

QHash<MaskKey, QImage>& sharedMasks()
{
    static QHash<MaskKey, QImage> masks;
    return masks;
}

// When this many masks are held, the next new one empties the whole cache. Items keep their own
// mask_, as QImage shares its pixels by reference count.
constexpr qsizetype kSharedMasks = 32;

} // namespace

void BoxShadow::blurAlpha(QImage& mask, double sigma)
{
    if (sigma <= 0 || mask.isNull())
        return;
    for (int size : boxesFor(sigma)) {
        // A row pass followed by a column pass equals one square box blur at far less cost.
        boxPass(mask, size, true);
        boxPass(mask, size, false);
    }
}

void BoxShadow::setValue(qreal& field, qreal value)
{
    if (field == value)
        return;
    field = value;
    refresh();
}

void BoxShadow::refresh()
{
    // Doubled because the box sits in the middle, with the same room on both sides even if the
    // offset needs it on one only.
    const double extra = 2 * reach(blurRadius_, spreadRadius_, offsetX_, offsetY_);
    setImplicitSize(std::max<qreal>(0, boxWidth_ + extra), std::max<qreal>(0, boxHeight_ + extra));
    maskStale_ = true;
    Q_EMIT changed();
    update();
}

void BoxShadow::setBoxWidth(qreal value)
{
    setValue(boxWidth_, value);
}

void BoxShadow::setBoxHeight(qreal value)
{
    setValue(boxHeight_, value);
}

void BoxShadow::setRadius(qreal value)
{
    setValue(radius_, value);
}

void BoxShadow::setColor(const QColor& value)
{
    if (value == color_)
        return;
    color_ = value;
    Q_EMIT changed();
    update();
}

void BoxShadow::setOffsetX(qreal value)
{
    setValue(offsetX_, value);
}

void BoxShadow::setOffsetY(qreal value)
{
    setValue(offsetY_, value);
}

void BoxShadow::setBlurRadius(qreal value)
{
    setValue(blurRadius_, value);
}

void BoxShadow::setSpreadRadius(qreal value)
{
    setValue(spreadRadius_, value);
}

void BoxShadow::paint(QPainter* painter)
{
    if (color_.alpha() == 0 || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    // The size test catches a resize of the item or a move to a screen of another ratio, neither
    // of which sets the stale flag.
    if (maskStale_ || mask_.size() != pixels) {
        const MaskKey key {
            pixels, ratio, size(), boxWidth_, boxHeight_, radius_, offsetX_, offsetY_, blurRadius_, spreadRadius_};
        QHash<MaskKey, QImage>& masks = sharedMasks();
        const auto known = masks.constFind(key);
        if (known != masks.cend()) {
            mask_ = *known;
        } else {
            mask_ = QImage(pixels, QImage::Format_Alpha8);
            mask_.fill(0);
            QPainter shape(&mask_);
            shape.setRenderHint(QPainter::Antialiasing, true);
            shape.scale(ratio, ratio);
            const qreal spread = spreadRadius_;
            // With an item 150 wide, a box of 100, offset 4 and spread 2, the left edge is 25 + 4
            // - 2 = 27 and the width 104.
            const QRectF box(
                QPointF((width() - boxWidth_) / 2 + offsetX_ - spread, (height() - boxHeight_) / 2 + offsetY_ - spread),
                QSizeF(boxWidth_ + 2 * spread, boxHeight_ + 2 * spread));
            QPainterPath path;
            // A negative spread larger than the radius would make the corner negative, so it stops
            // at square.
            const qreal corner = std::max<qreal>(0, radius_ + spread);
            path.addRoundedRect(box, corner, corner);
            shape.fillPath(path, Qt::black);
            // Painting must end before the blur writes to the same pixels directly.
            shape.end();
            // The mask is in device pixels, so sigma is scaled to match.
            blurAlpha(mask_, sigmaFor(blurRadius_) * ratio);
            if (masks.size() >= kSharedMasks)
                masks.clear();
            masks.insert(key, mask_);
        }
        maskStale_ = false;
    }
    // The mask's alpha times the colour.
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color_);
    QPainter tint(&tinted);
    // DestinationIn keeps the colour already there and multiplies it by the mask's alpha.
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, mask_);
    tint.end();
    // Scales the device pixels back to the item's own units.
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}

} // namespace quorval
