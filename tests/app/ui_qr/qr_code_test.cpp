// The QR painter: what it draws reads back to the text it was given, in
// both styles the app uses, and the empty text still makes a code.

#include "support/qr_reader.h"
#include "ui/qr/qr_code.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using quorval::encodeQr;
using quorval::QrLevel;
using quorval::QrStyle;

namespace {

const QColor kTeal(0x13, 0x79, 0x5B);

QImage draw(const QString& text, QrLevel level, const QrStyle& style, int side, bool logo = false)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    quorval::paintQr(painter, QRectF(0, 0, side, side), encodeQr(text, level), style);
    if (logo) {
        // The poster's white logo box, 0.1 + 2 x 0.015 of the poster over a
        // code of 0.55 of it: about 24 % of the code's side.
        const qreal box = side * 0.13 / 0.55;
        QPainterPath path;
        path.addRoundedRect(QRectF((side - box) / 2, (side - box) / 2, box, box), 8, 8);
        painter.fillPath(path, Qt::white);
        painter.fillRect(QRectF((side - box) / 2 + 4, (side - box) / 2 + 4, box - 8, box - 8), kTeal.lighter(150));
    }
    painter.end();
    return image;
}

// The code needs a light margin around it to be found; the poster's white
// area gives it one.
QImage withMargin(const QImage& code, int margin)
{
    QImage framed(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(margin, margin, code);
    painter.end();
    return framed;
}

} // namespace

TEST(QrCodeTest, DrawnCodesReadBackToTheirText)
{
    const QString shortLink = QStringLiteral("https://go.quorval.test/97853747/DEMO42");
    const QString mainLink = QStringLiteral("https://www.quorval.test/r/DEMO42");
    struct Case {
        const char* name;
        QString text;
        QrLevel level;
        QrStyle style;
        int side;
        bool logo;
        int margin;
    };
    const Case cases[] = {
        {"payment squares, level L, quiet margin",
            QStringLiteral("https://pay.quorval.test/checkout?id=81&amount=1250"), QrLevel::L,
            QrStyle {Qt::black, Qt::white, false, 10}, 180, false, 0},
        {"poster circles, short link, level H, logo", shortLink, QrLevel::H, QrStyle {kTeal, Qt::white, true, 0}, 200,
            true, 20},
        {"poster circles, main link, level H, logo", mainLink, QrLevel::H, QrStyle {kTeal, Qt::white, true, 0}, 200,
            true, 20},
        {"non-ASCII text as UTF-8", QStringLiteral("クオーヴァル 推荐"), QrLevel::H,
            QrStyle {kTeal, Qt::white, true, 0}, 240, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = withMargin(draw(c.text, c.level, c.style, c.side, c.logo), c.margin);
        EXPECT_EQ(quorval_testing::readQrCodes(image), QStringList {c.text});
    }
}

TEST(QrCodeTest, LevelAndLengthChooseTheVersion)
{
    const QString link = QStringLiteral("https://go.quorval.test/97853747/DEMO42");
    const int low = encodeQr(link, QrLevel::L).size;
    const int high = encodeQr(link, QrLevel::H).size;
    EXPECT_EQ(low, 29); // 39 bytes need version 3 at L
    EXPECT_GT(high, low);
    EXPECT_GT(encodeQr(link.repeated(4), QrLevel::H).size, high);
    EXPECT_TRUE(encodeQr(QString(8000, QLatin1Char('x')), QrLevel::H).isNull());
}

TEST(QrCodeTest, EmptyTextStillMakesAReadableCode)
{
    const quorval::QrMatrix matrix = encodeQr(QString(), QrLevel::L);
    ASSERT_EQ(matrix.size, 21);
    // Drawn, it is a real code with the three finder patterns, not a blank.
    const QImage image = draw(QString(), QrLevel::L, QrStyle {Qt::black, Qt::white, false, 10}, 180);
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

TEST(QrCodeTest, SquaresStayInsideTheQuietZoneAndCirclesReachTheEdge)
{
    const QString text = QStringLiteral("https://www.quorval.test/r/DEMO42");
    const QImage squares = draw(text, QrLevel::L, QrStyle {Qt::black, Qt::white, false, 10}, 180);
    for (int i = 0; i < 180; ++i) {
        ASSERT_EQ(squares.pixelColor(i, 9), QColor(Qt::white)) << i;
        ASSERT_EQ(squares.pixelColor(9, i), QColor(Qt::white)) << i;
    }
    EXPECT_EQ(squares.pixelColor(10, 10), QColor(Qt::black));
    // Without a margin the round finder's ring touches the edge at its middle.
    const QImage circles = draw(text, QrLevel::H, QrStyle {kTeal, Qt::white, true, 0}, 200);
    const int finderMiddle = static_cast<int>(200.0 / encodeQr(text, QrLevel::H).size * 3.5);
    EXPECT_EQ(circles.pixelColor(2, finderMiddle), kTeal);
    EXPECT_EQ(circles.pixelColor(0, 0), QColor(Qt::white)); // a corner a square would fill
}
