/*
 * Encodes text with libqrencode into a matrix of dark and light modules and paints it as squares
 * or circles. The view keeps the last matrix: a new text or level encodes again, while a change of
 * style only repaints. Both ways end in restyle, which tells QML and schedules the paint.
 */
#include "qr_code.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace quorval {

namespace {

QRecLevel toQrencode(QrLevel level)
{
    switch (level) {
    case QrLevel::L:
        return QR_ECLEVEL_L;
    case QrLevel::M:
        return QR_ECLEVEL_M;
    case QrLevel::Q:
        return QR_ECLEVEL_Q;
    case QrLevel::H:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_L;
}

// The code comes from a C library, so it must go back through QRcode_free and not delete.
struct QrcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// libqrencode refuses zero bytes of data, though a byte segment of length 0
// is a valid code: build that one (version 1) through its input API.
QRcode* encodeEmpty(QRecLevel level)
{
    // The input is ours to free after encoding, also when encoding fails.
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(1, level), &QRinput_free);
    if (!input)
        return nullptr;
    return QRcode_encodeInput(input.get());
}

// Whether the module lies inside one of the three 7 x 7 finder patterns.
bool inFinder(int x, int y, int size)
{
    // In a code of 21 modules, the right and bottom bands start at module 14.
    const bool left = x < 7;
    const bool right = x >= size - 7;
    const bool top = y < 7;
    const bool bottom = y >= size - 7;
    // The bottom right corner has no finder pattern, so its modules are drawn like the rest.
    return (left && top) || (right && top) || (left && bottom);
}

void paintRoundFinder(QPainter& painter, QPointF origin, qreal module, const QColor& color)
{
    // A ring as wide as one module around a dot three modules across keeps
    // the 1:1:3:1:1 run a reader looks for through the centre.
    const QPointF centre = origin + QPointF(3.5 * module, 3.5 * module);
    QPainterPath ring;
    ring.addEllipse(centre, 3.5 * module, 3.5 * module);
    QPainterPath hole;
    hole.addEllipse(centre, 2.5 * module, 2.5 * module);
    painter.fillPath(ring.subtracted(hole), color);
    // The dot is drawn with the painter's current pen; paintQr has set none, as an outline would
    // widen the dot.
    painter.setBrush(color);
    painter.drawEllipse(centre, 1.5 * module, 1.5 * module);
}

} // namespace

QrMatrix encodeQr(const QString& text, QrLevel level)
{
    const QByteArray bytes = text.toUtf8();
    const QRecLevel ecc = toQrencode(level);
    // The length is passed along, so a zero byte in the text does not end it. Version 0 lets the
    // library choose the smallest that fits.
    std::unique_ptr<QRcode, QrcodeDeleter> code(bytes.isEmpty()
            ? encodeEmpty(ecc)
            : QRcode_encodeData(
                static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, ecc));
    QrMatrix matrix;
    // A failed encoding leaves the matrix null, which paintQr and moduleCount both handle.
    if (!code || code->width <= 0)
        return matrix;
    matrix.size = code->width;
    matrix.modules.resize(static_cast<size_t>(code->width) * code->width);
    // Only the lowest bit of each byte tells dark from light; the library keeps other facts about
    // the module in the higher bits.
    for (size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

void paintQr(QPainter& painter, const QRectF& target, const QrMatrix& matrix, const QrStyle& style)
{
    painter.save();
    painter.fillRect(target, style.background);
    // A target of 200 x 240 with a quiet zone of 10 leaves a side of 180 and puts the origin at
    // (10, 30); 25 modules are then 7.2 units each.
    const qreal side = std::min(target.width(), target.height()) - 2 * style.quietZone;
    // Also taken when the quiet zone uses up the target. Each way out must restore the painter,
    // since the caller's pen, brush and hints are changed below.
    if (matrix.isNull() || side <= 0) {
        painter.restore();
        return;
    }
    const qreal module = side / matrix.size;
    const QPointF origin(target.x() + (target.width() - side) / 2, target.y() + (target.height() - side) / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.foreground);
    if (!style.circles) {
        // Squares meet edge to edge without anti-aliased seams.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int y = 0; y < matrix.size; ++y)
            for (int x = 0; x < matrix.size; ++x)
                if (matrix.dark(x, y))
                    painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            // Finder modules are left out here, as they are drawn as whole rings and dots
            // afterwards.
            if (!matrix.dark(x, y) || inFinder(x, y, matrix.size))
                continue;
            painter.drawEllipse(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
    // The offset of the far finders: 14 modules in a code of 21.
    const qreal far = (matrix.size - 7) * module;
    for (const QPointF corner : {QPointF(0, 0), QPointF(far, 0), QPointF(0, far)})
        paintRoundFinder(painter, origin + corner, module, style.foreground);
    painter.restore();
}

QrCodeView::QrCodeView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Encodes the empty text, so the view has a valid matrix before a text is set.
    reencode();
}

void QrCodeView::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reencode();
}

void QrCodeView::setLevel(Level level)
{
    if (level == level_)
        return;
    level_ = level;
    reencode();
}

void QrCodeView::setCircles(bool circles)
{
    if (circles == style_.circles)
        return;
    style_.circles = circles;
    restyle();
}

void QrCodeView::setQuietZone(qreal margin)
{
    // The 1 is added because qFuzzyCompare is of no use when one side is 0, which is the default
    // margin.
    if (qFuzzyCompare(margin + 1, style_.quietZone + 1))
        return;
    style_.quietZone = std::max<qreal>(0, margin);
    restyle();
}

void QrCodeView::setForeground(const QColor& color)
{
    if (color == style_.foreground)
        return;
    style_.foreground = color;
    restyle();
}

void QrCodeView::setBackground(const QColor& color)
{
    if (color == style_.background)
        return;
    style_.background = color;
    restyle();
}

void QrCodeView::paint(QPainter* painter)
{
    paintQr(*painter, QRectF(0, 0, width(), height()), matrix_, style_);
}

void QrCodeView::reencode()
{
    // The cast relies on Level and QrLevel listing their values in the same order; change them
    // together.
    matrix_ = encodeQr(text_, static_cast<QrLevel>(level_));
    restyle();
}

void QrCodeView::restyle()
{
    // The one signal serves moduleCount too, which has no setter and changes with the matrix.
    Q_EMIT changed();
    update();
}

} // namespace quorval
