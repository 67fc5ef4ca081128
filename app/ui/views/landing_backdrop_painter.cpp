/*
 * Draws a full-size gradient and diagonal lines whose colours all come from the accent colour and
 * the dark flag. The setters store a changed value, signal it and ask for a new frame; paint then
 * hands the current state to paintBackdrop. That and its helpers are static and work from their
 * arguments alone, so the picture can be drawn without an item.
 */
#include "landing_backdrop_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace quorval {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// `top` at its own alpha laid over an opaque `base`.
QColor over(const QColor& top, const QColor& base)
{
    // For example, a channel of 22 at alpha 0.12 over 255 gives 22 × 0.12 + 255 × 0.88, about 227.
    // The result is opaque whatever the alpha of `top`.
    const qreal a = top.alphaF();
    auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), base.redF())),
        static_cast<float>(mix(top.greenF(), base.greenF())), static_cast<float>(mix(top.blueF(), base.blueF())));
}

} // namespace

LandingBackdropPainter::LandingBackdropPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Opaque painting promises that each paint covers the whole item; the gradient fill does so
    // with two opaque colours, and it must stay the first step.
    setOpaquePainting(true);
}

void LandingBackdropPainter::setAccentColor(const QColor& color)
{
    if (color == accentColor_)
        return;
    accentColor_ = color;
    Q_EMIT changed();
    update();
}

void LandingBackdropPainter::setIsDark(bool dark)
{
    if (dark == isDark_)
        return;
    isDark_ = dark;
    Q_EMIT changed();
    update();
}

bool LandingBackdropPainter::shouldRepaint(const LandingBackdropPainter& old) const
{
    return old.isDark_ != isDark_ || old.accentColor_ != accentColor_;
}

LandingBackdropPainter::Colors LandingBackdropPainter::colorsFor(const QColor& accent, bool dark)
{
    if (dark)
        return {
            QColor(0x07, 0x1B, 0x25), over(withAlpha(accent, 0.16), QColor(0x09, 0x16, 0x1C)), withAlpha(accent, 0.13)};
    return {QColor(0xFF, 0xFE, 0xFB), over(withAlpha(accent, 0.12), QColor(Qt::white)), withAlpha(accent, 0.10)};
}

std::vector<QLineF> LandingBackdropPainter::linesFor(const QSizeF& size)
{
    std::vector<QLineF> lines;
    lines.reserve(30);
    const qreal h = size.height();
    // Each line moves half the height to the left on its way down: at height 800, i = 3 runs from
    // (300, 0) to (-100, 800).
    for (int i = -10; i <= 19; ++i)
        lines.emplace_back(100.0 * i, 0.0, 100.0 * i - h / 2, h);
    return lines;
}

void LandingBackdropPainter::paintBackdrop(QPainter& painter, const QSizeF& size, const QColor& accent, bool dark)
{
    const Colors colors = colorsFor(accent, dark);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, colors.start);
    gradient.setColorAt(1, colors.end);
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);

    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colors.line);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    for (const QLineF& line : linesFor(size))
        painter.drawLine(line);
}

void LandingBackdropPainter::paint(QPainter* painter)
{
    paintBackdrop(*painter, size(), accentColor_, isDark_);
}

} // namespace quorval
