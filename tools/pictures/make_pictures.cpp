// Draws the app's own pictures: the logo and the four connection poses of
// Quorval, the round guardian with the Q tail. Everything is vector drawing
// on a 1000-unit square, so the same shapes serve the 38 px side rail and
// the 360 px landing hero.
//
//   make_pictures <assets folder> [size of the poses, default 1536]

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Renders a small set of PNG files: a logo and one picture for each connection pose. Each picture
// starts as a transparent image whose painter is scaled so that all drawing code works in
// coordinates from 0 to 1000, whatever the pixel size. The pose value is handed down through the
// drawing functions and picks the colours, orbit, shield, face and arms. Depth comes from drawing
// order alone, as later shapes cover earlier ones. The painter's pen and brush are shared state
// that most helpers leave changed, so each piece sets its own before drawing, while shifts, turns
// and clips are undone with save and restore.
constexpr double kPi = 3.14159265358979323846;

// The brand's two accents and the ink the character is outlined with.
const QColor kCyan(0x16, 0xBF, 0xD8);
const QColor kTeal(0x00, 0x8C, 0xA8);
const QColor kNavy(0x07, 0x52, 0x7A);
const QColor kInk(0x0A, 0x2B, 0x3F);

// Works on its own copy of the colour, so the shared constants stay as they are. The opacity, from
// 0 to 1, replaces the one the colour had and is not multiplied with it: a colour at 0.95 passed
// in with 0.75 comes out at 0.75.
QColor alpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Each switch over this type names all four values and has no default, which lets a compiler warn
// about a value added later. A new pose also needs an entry in the table in main, or no file is
// written for it.
enum class Pose { disconnected, connecting, connected, disconnecting };

// The two body colours are the ends of the gradients on body, ears and arms, and the light one
// also paints a drooping eyelid. paletteFor fills the fields by position, so their order must
// match its lists.
struct Palette {
    QColor bodyLight;
    QColor bodyDark;
    QColor belly;
    QColor accent;
};

// The disconnected case leaves the switch and takes the return below it, so the function ends in a
// return on every path.
Palette paletteFor(Pose pose)
{
    switch (pose) {
    case Pose::connected:
        return {QColor(0x7F, 0xEC, 0xF5), QColor(0x00, 0x9B, 0xB8), QColor(0xE9, 0xFC, 0xFF), kTeal};
    case Pose::connecting:
        return {QColor(0x8E, 0xE3, 0xF0), QColor(0x0B, 0x8D, 0xAE), QColor(0xE6, 0xF8, 0xFC), kTeal};
    case Pose::disconnecting:
        return {QColor(0x9C, 0xCF, 0xE0), QColor(0x2C, 0x6E, 0x92), QColor(0xE4, 0xF1, 0xF6), kNavy};
    case Pose::disconnected:
        break;
    }
    return {QColor(0xA9, 0xC6, 0xD6), QColor(0x3A, 0x66, 0x84), QColor(0xE2, 0xEC, 0xF1), kNavy};
}

QPen roundPen(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A four-pointed sparkle.
void drawSparkle(QPainter& p, QPointF centre, double radius, const QColor& color)
{
    QPainterPath star;
    // The control points lie at 0.28 * 0.35 = 0.098 of the radius from the centre, on both axes,
    // which pulls the four sides inwards. For radius 46 that is about 4.5 units, so the middle of
    // a side passes about 14 units from the centre on each axis, where a straight side would pass
    // at 23.
    const double waist = radius * 0.28;
    star.moveTo(centre.x(), centre.y() - radius);
    star.quadTo(centre.x() + waist * 0.35, centre.y() - waist * 0.35, centre.x() + radius, centre.y());
    star.quadTo(centre.x() + waist * 0.35, centre.y() + waist * 0.35, centre.x(), centre.y() + radius);
    star.quadTo(centre.x() - waist * 0.35, centre.y() + waist * 0.35, centre.x() - radius, centre.y());
    star.quadTo(centre.x() - waist * 0.35, centre.y() - waist * 0.35, centre.x(), centre.y() - radius);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(star);
}

// The orbit behind the character: whole when connected, three chasing
// arcs while connecting, breaking apart while disconnecting.
void drawOrbit(QPainter& p, Pose pose)
{
    // A circle of radius 380 around (500, 470), the same centre as the body in drawCharacter. The
    // only pose that shifts the body down has no orbit, so the two stay concentric.
    const QRectF ring(500 - 380, 470 - 380, 760, 760);
    switch (pose) {
    case Pose::connected: {
        // The glow fades to nothing at 430, which is also the radius of the ellipse it fills, so
        // no edge shows.
        QRadialGradient glow(QPointF(500, 470), 430);
        glow.setColorAt(0.0, alpha(kCyan, 0.42));
        glow.setColorAt(0.62, alpha(kCyan, 0.18));
        glow.setColorAt(1.0, alpha(kCyan, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(500, 470), 430, 430);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(alpha(kCyan, 0.85), 16));
        p.drawEllipse(ring);
        p.setPen(roundPen(alpha(QColor(Qt::white), 0.55), 5));
        // The highlight runs at radius 364 and is 5 wide, so it ends at 366.5. The cyan stroke
        // begins at 372, which leaves a narrow gap between them.
        p.drawEllipse(ring.adjusted(16, 16, -16, -16));
        break;
    }
    case Pose::connecting: {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The
            // arcs start at 70, 190 and 310 degrees and are 70 long, which leaves gaps of 50.
            const int start = (70 + i * 120) * 16;
            p.setPen(roundPen(alpha(kCyan, 0.95 - i * 0.22), 18));
            p.drawArc(ring, start, 70 * 16);
            // The bead at the head of each arc.
            const double head = (70 + i * 120 + 70) * kPi / 180.0;
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(kTeal, 0.95 - i * 0.22));
            // The sine is subtracted because y grows downwards here while the arc's angles run
            // counter-clockwise. The first arc ends at 140 degrees, which puts its bead at about
            // (209, 226).
            p.drawEllipse(QPointF(500 + 380 * std::cos(head), 470 - 380 * std::sin(head)), 22, 22);
            p.setBrush(Qt::NoBrush);
        }
        break;
    }
    case Pose::disconnecting: {
        p.setBrush(Qt::NoBrush);
        // Starts and lengths in degrees, paired by index; the loop's count of 4 must match both
        // lists. The arcs cover 95 to 155, 175 to 223, 245 to 279 and 305 to 325, so they shorten
        // while the gaps widen, and each is fainter than the one before.
        const int starts[] = {95, 175, 245, 305};
        const int spans[] = {60, 48, 34, 20};
        for (int i = 0; i < 4; ++i) {
            p.setPen(roundPen(alpha(QColor(0x5E, 0x9C, 0xB8), 0.8 - i * 0.17), 16));
            p.drawArc(ring, starts[i] * 16, spans[i] * 16);
        }
        break;
    }
    case Pose::disconnected:
        break;
    }
}

// Builds a closed outline, symmetrical about top.x(): from the middle of the upper edge to the
// right shoulder, down to the tip, up to the left shoulder and back. The shoulders sit 8% of the
// height below the top. With (500, 545), 150 and 170 it spans x from 425 to 575 and ends in a tip
// at (500, 715).
QPainterPath shieldPath(QPointF top, double width, double height)
{
    const double half = width / 2;
    QPainterPath path;
    path.moveTo(top.x(), top.y());
    path.cubicTo(top.x() + half * 0.45, top.y() + height * 0.1, top.x() + half * 0.8, top.y() + height * 0.1,
        top.x() + half, top.y() + height * 0.08);
    path.cubicTo(top.x() + half, top.y() + height * 0.55, top.x() + half * 0.6, top.y() + height * 0.85, top.x(),
        top.y() + height);
    path.cubicTo(top.x() - half * 0.6, top.y() + height * 0.85, top.x() - half, top.y() + height * 0.55, top.x() - half,
        top.y() + height * 0.08);
    path.cubicTo(
        top.x() - half * 0.8, top.y() + height * 0.1, top.x() - half * 0.45, top.y() + height * 0.1, top.x(), top.y());
    path.closeSubpath();
    return path;
}

void drawShield(QPainter& p, Pose pose, const Palette& palette)
{
    const QPainterPath shield = shieldPath(QPointF(500, 545), 150, 170);
    switch (pose) {
    case Pose::connected: {
        // The gradient's ends repeat the shield's top and tip, 545 and 545 + 170 = 715, so they
        // have to change together with it.
        QLinearGradient fill(QPointF(500, 545), QPointF(500, 715));
        fill.setColorAt(0, kCyan);
        fill.setColorAt(1, kTeal);
        p.setBrush(fill);
        p.setPen(roundPen(kInk, 10));
        p.drawPath(shield);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(Qt::white, 20));
        QPainterPath check;
        check.moveTo(462, 628);
        check.lineTo(490, 656);
        check.lineTo(542, 598);
        p.drawPath(check);
        break;
    }
    case Pose::connecting: {
        p.setBrush(alpha(palette.accent, 0.18));
        p.setPen(roundPen(palette.accent, 12));
        p.drawPath(shield);
        // Filling up from the bottom.
        p.save();
        // The rectangle is wider than the shield and runs past its tip, and the clip cuts it to
        // shape. Its top at 640 leaves the lowest 75 of the shield's 170 units filled.
        p.setClipPath(shield);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(kCyan, 0.85));
        p.drawRect(QRectF(400, 640, 200, 100));
        p.restore();
        p.setBrush(Qt::NoBrush);
        // The fill has covered the inner half of the first outline, so the outline is drawn again
        // on top.
        p.setPen(roundPen(palette.accent, 12));
        p.drawPath(shield);
        break;
    }
    case Pose::disconnecting:
        p.setBrush(alpha(palette.accent, 0.10));
        p.setPen(roundPen(alpha(palette.accent, 0.8), 12));
        p.drawPath(shield);
        p.setPen(roundPen(alpha(palette.accent, 0.45), 16));
        p.drawLine(QPointF(470, 630), QPointF(530, 630));
        break;
    case Pose::disconnected:
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(alpha(palette.accent, 0.75), 12));
        p.drawPath(shield);
        break;
    }
}

// look is the pupil's offset from the eye's centre, and lid is the share of the eye's height
// covered from above, with 0 for no lid. The clip keeps pupil, glints and lid inside the white.
void drawOpenEye(QPainter& p, QPointF centre, QPointF look, double lid, const Palette& palette)
{
    const QRectF white(centre.x() - 50, centre.y() - 60, 100, 120);
    p.setPen(roundPen(kInk, 9));
    p.setBrush(Qt::white);
    p.drawEllipse(white);
    QPainterPath clip;
    clip.addEllipse(white);
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const QPointF pupil = centre + look;
    p.drawEllipse(pupil, 32, 40);
    p.setBrush(Qt::white);
    p.drawEllipse(pupil + QPointF(-11, -15), 12, 12);
    p.drawEllipse(pupil + QPointF(12, 14), 5, 5);
    if (lid > 0) {
        // A heavy lid: body colour from the top, edged with ink.
        p.setBrush(palette.bodyLight);
        // The rectangle starts 10 units above the eye, and its height adds those 10 back, so its
        // lower edge lies exactly at the lid's share. With 0.34 that is 40.8 of the 120 units.
        p.drawRect(QRectF(white.left() - 10, white.top() - 10, 120, 10 + white.height() * lid));
        p.setPen(roundPen(kInk, 9));
        p.drawLine(QPointF(white.left(), white.top() + white.height() * lid),
            QPointF(white.right(), white.top() + white.height() * lid));
    }
    p.restore();
    // The lid may have painted over the inner half of the outline, so the rim is drawn once more,
    // now without the clip.
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kInk, 9));
    p.drawEllipse(white);
}

// A quadratic curve reaches only halfway to its control point. The happy eye runs from 14 below
// the centre towards 44 above and so peaks at 15 above; the sleeping eye, from 6 above towards 36
// below, dips to 15 below.
void drawClosedEye(QPainter& p, QPointF centre, bool happy)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kInk, 17));
    QPainterPath arc;
    if (happy) {
        arc.moveTo(centre.x() - 42, centre.y() + 14);
        arc.quadTo(centre.x(), centre.y() - 44, centre.x() + 42, centre.y() + 14);
    } else {
        arc.moveTo(centre.x() - 42, centre.y() - 6);
        arc.quadTo(centre.x(), centre.y() + 36, centre.x() + 42, centre.y() - 6);
    }
    p.drawPath(arc);
}

void drawFace(QPainter& p, Pose pose, const Palette& palette)
{
    const QPointF left(405, 410);
    const QPointF right(595, 410);
    switch (pose) {
    case Pose::connected:
        drawClosedEye(p, left, true);
        drawClosedEye(p, right, true);
        break;
    case Pose::connecting:
        drawOpenEye(p, left, QPointF(10, -14), 0, palette);
        drawOpenEye(p, right, QPointF(10, -14), 0, palette);
        break;
    case Pose::disconnecting:
        drawOpenEye(p, left, QPointF(4, 12), 0.34, palette);
        drawOpenEye(p, right, QPointF(4, 12), 0.34, palette);
        break;
    case Pose::disconnected:
        drawClosedEye(p, left, false);
        drawClosedEye(p, right, false);
        break;
    }

    // Cheeks.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(QColor(0xFF, 0x7A, 0x9A), pose == Pose::connected ? 0.62 : 0.45));
    p.drawEllipse(QPointF(335, 490), 42, 26);
    p.drawEllipse(QPointF(665, 490), 42, 26);

    // Mouth.
    QPainterPath mouth;
    switch (pose) {
    case Pose::connected:
        mouth.moveTo(448, 478);
        mouth.quadTo(500, 482, 552, 478);
        mouth.quadTo(546, 540, 500, 542);
        mouth.quadTo(454, 540, 448, 478);
        p.setBrush(kInk);
        p.setPen(roundPen(kInk, 8));
        p.drawPath(mouth);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x86, 0x9A));
        p.drawEllipse(QPointF(500, 526), 24, 12);
        break;
    case Pose::connecting:
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(500, 500), 20, 24);
        break;
    case Pose::disconnecting:
        mouth.moveTo(470, 500);
        mouth.quadTo(500, 514, 530, 500);
        // drawPath also fills an open path, so without this the mouth's curve would be filled with
        // the pink left over from the cheeks.
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(kInk, 12));
        p.drawPath(mouth);
        break;
    case Pose::disconnected:
        mouth.moveTo(478, 498);
        mouth.quadTo(500, 510, 522, 498);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(kInk, 11));
        p.drawPath(mouth);
        break;
    }
}

// A small "z", drawn as a path so no typeface is needed.
void drawZ(QPainter& p, QPointF topLeft, double size, const QColor& color)
{
    // One stroke through the four corners: top left, top right, bottom left, bottom right. The pen
    // is a fifth of the size, so smaller letters keep the same proportions.
    QPainterPath z;
    z.moveTo(topLeft);
    z.lineTo(topLeft + QPointF(size, 0));
    z.lineTo(topLeft + QPointF(0, size));
    z.lineTo(topLeft + QPointF(size, size));
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, size * 0.2));
    p.drawPath(z);
}

// The arm is drawn pointing right from the shoulder and then turned. Positive angles turn
// clockwise on screen, so 50 points down to the right and -25 up to the right. At 205 from (268,
// 520) the far end lands near (172, 475). The gradient is set after the turn, so the shading turns
// with the arm.
void drawArm(QPainter& p, QPointF shoulder, double angleDegrees, const Palette& palette)
{
    p.save();
    p.translate(shoulder);
    p.rotate(angleDegrees);
    QLinearGradient fill(QPointF(0, -40), QPointF(0, 40));
    fill.setColorAt(0, palette.bodyLight);
    fill.setColorAt(1, palette.bodyDark);
    p.setBrush(fill);
    p.setPen(roundPen(kInk, 10));
    p.drawRoundedRect(QRectF(-12, -38, 118, 76), 38, 38);
    p.restore();
}

void drawCharacter(QPainter& p, Pose pose)
{
    const Palette palette = paletteFor(pose);
    const QPointF centre(500, 470);
    const double radius = 262;
    // Resting lower when asleep.
    const double sink = pose == Pose::disconnected ? 14 : 0;

    // Ground shadow.
    QRadialGradient shadow(QPointF(500, 772), 230);
    shadow.setColorAt(0, alpha(kInk, 0.30));
    shadow.setColorAt(1, alpha(kInk, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.save();
    p.translate(500, 772);
    p.scale(1.0, 0.16);
    p.drawEllipse(QPointF(0, 0), 230, 230);
    p.restore();

    p.save();
    // Body, limbs, shield and face all share this shift until the matching restore. The sparkles
    // and the letters come after it and keep their places.
    p.translate(0, sink);

    // Ears and body use this one gradient in the same coordinates, so the colour runs on from one
    // to the other.
    QLinearGradient bodyFill(QPointF(330, 230), QPointF(700, 740));
    bodyFill.setColorAt(0, palette.bodyLight);
    bodyFill.setColorAt(1, palette.bodyDark);

    // The Q tail, behind the body at the lower right.
    p.setBrush(Qt::NoBrush);
    // Two strokes along the same line, 86 and 66 wide, leave an ink edge of 10 units all round.
    // The line starts about 220 units from the body's centre, inside its radius of 262, so the
    // body hides the joint.
    p.setPen(roundPen(kInk, 86));
    p.drawLine(QPointF(640, 640), QPointF(770, 760));
    p.setPen(roundPen(palette.bodyDark, 66));
    p.drawLine(QPointF(640, 640), QPointF(770, 760));

    // Ear tufts.
    for (const double side : {-1.0, 1.0}) {
        // side mirrors the points about x = 500: the first one is at 400 for -1 and at 600 for 1.
        QPainterPath ear;
        // Both ends of the ear stay inside the body, which covers its base.
        ear.moveTo(500 + side * 100, 240);
        ear.quadTo(500 + side * 200, 150, 500 + side * 235, 170);
        ear.quadTo(500 + side * 250, 250, 500 + side * 205, 320);
        ear.closeSubpath();
        p.setBrush(bodyFill);
        p.setPen(roundPen(kInk, 10));
        p.drawPath(ear);
    }

    // Feet.
    p.setBrush(palette.bodyDark);
    p.setPen(roundPen(kInk, 10));
    // The feet are drawn before the body, which covers their upper part.
    p.drawEllipse(QPointF(420, 728), 62, 36);
    p.drawEllipse(QPointF(580, 728), 62, 36);

    // Arms: both down, except the wave goodbye while disconnecting and the
    // cheer when connected.
    switch (pose) {
    case Pose::connected:
        drawArm(p, QPointF(268, 520), 205, palette);
        drawArm(p, QPointF(732, 520), -25, palette);
        break;
    case Pose::disconnecting:
        // Only the arm on the left of the picture belongs here. The other has to wait until the
        // body is drawn, or the body would cover part of it.
        drawArm(p, QPointF(268, 560), 140, palette);
        break;
    case Pose::connecting:
        drawArm(p, QPointF(268, 560), 130, palette);
        drawArm(p, QPointF(732, 560), 50, palette);
        break;
    case Pose::disconnected:
        drawArm(p, QPointF(272, 575), 118, palette);
        drawArm(p, QPointF(728, 575), 62, palette);
        break;
    }

    // Body.
    p.setBrush(bodyFill);
    p.setPen(roundPen(kInk, 12));
    p.drawEllipse(centre, radius, radius);

    // A soft rim of light at the top left.
    p.save();
    QPainterPath bodyClip;
    bodyClip.addEllipse(centre, radius - 6, radius - 6);
    p.setClipPath(bodyClip);
    p.setPen(roundPen(alpha(Qt::white, 0.5), 22));
    p.setBrush(Qt::NoBrush);
    // The arc has radius 236 and a 22-unit pen, so it covers 225 to 247 and stays clear of the ink
    // outline, which begins at 256. It runs from 105 to 175 degrees, counter-clockwise from three
    // o'clock.
    p.drawArc(QRectF(centre.x() - radius + 26, centre.y() - radius + 26, 2 * radius - 52, 2 * radius - 52), 105 * 16,
        70 * 16);
    p.restore();

    // Belly.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(palette.belly, 0.92));
    p.drawEllipse(QPointF(500, 618), 150, 100);

    drawShield(p, pose, palette);
    drawFace(p, pose, palette);
    // The wave goodbye, in front of the body.
    if (pose == Pose::disconnecting)
        drawArm(p, QPointF(690, 560), -58, palette);
    p.restore();

    switch (pose) {
    case Pose::connected:
        drawSparkle(p, QPointF(190, 250), 46, Qt::white);
        drawSparkle(p, QPointF(820, 215), 36, alpha(Qt::white, 0.9));
        drawSparkle(p, QPointF(860, 560), 26, alpha(kCyan, 0.95));
        break;
    case Pose::disconnected: {
        const QColor z = alpha(QColor(0x5E, 0x8D, 0xA8), 0.95);
        drawZ(p, QPointF(770, 300), 46, z);
        drawZ(p, QPointF(830, 240), 34, alpha(z, 0.75));
        drawZ(p, QPointF(872, 192), 24, alpha(z, 0.55));
        break;
    }
    case Pose::connecting:
    case Pose::disconnecting:
        break;
    }
}

QImage renderPose(Pose pose, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before shapes with soft edges are
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 1536 pixels one unit is 1.536 pixels. The orbit is drawn first so that the character
    // covers it.
    p.scale(size / 1000.0, size / 1000.0);
    drawOrbit(p, pose);
    drawCharacter(p, pose);
    p.end();
    return image;
}

// The logo: the window icon's rounded square and Q, drawn cleanly at any
// size, with the guardian's shield in the ring.
QImage renderLogo(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 1000.0, size / 1000.0);

    QLinearGradient fill(QPointF(0, 0), QPointF(0, 1000));
    fill.setColorAt(0, QColor(0x2F, 0x6B, 0xFF));
    fill.setColorAt(1, QColor(0x14, 0xB8, 0xA6));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, 1000, 1000), 232, 232);

    // A faint sheen over the top half.
    QLinearGradient sheen(QPointF(0, 0), QPointF(0, 520));
    sheen.setColorAt(0, alpha(Qt::white, 0.18));
    sheen.setColorAt(1, alpha(Qt::white, 0.0));
    p.setBrush(sheen);
    // Beyond its end at 520 the gradient stays fully transparent, so the whole square can be
    // painted again with the same rounded corners and the lower part does not change.
    p.drawRoundedRect(QRectF(0, 0, 1000, 1000), 232, 232);

    // The Q: ring and tail.
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(Qt::white, 104));
    // With a pen 104 wide the ring covers radii 210 to 314, and the shield fits in the opening
    // that is left.
    p.drawEllipse(QPointF(490, 470), 262, 262);
    // The tail starts about 233 units from the ring's centre, within the ring's stroke, so the two
    // join without a gap.
    p.drawLine(QPointF(650, 640), QPointF(790, 780));

    // The shield inside the ring.
    const QPainterPath shield = shieldPath(QPointF(490, 340), 200, 240);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::white, 0.95));
    p.drawPath(shield);
    p.setPen(roundPen(QColor(0x1C, 0x8E, 0xD6), 30));
    p.setBrush(Qt::NoBrush);
    // These points are fixed and do not follow the shield; moving or resizing it means changing
    // them as well.
    QPainterPath check;
    check.moveTo(440, 460);
    check.lineTo(478, 498);
    check.lineTo(548, 418);
    p.drawPath(check);
    p.end();
    return image;
}

// Writes the picture without premultiplied alpha. For PNG the last argument affects only
// compression, where low values give smaller files and no loss of detail. The path goes to
// standard output only after a successful write; a failure goes to the error stream and is
// returned to main.
bool save(const QImage& image, const QString& path)
{
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 9)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

// Returns 0 when all pictures were written, 1 when the folder or a picture could not be, and 2 for
// bad arguments.
int main(int argc, char** argv)
{
    // Comes before the arguments are read because Qt removes its own options, such as -platform,
    // from argc and argv.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures <assets folder> [pose size]\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    const int poseSize = argc > 2 ? std::atoi(argv[2]) : 1536;
    // atoi returns 0 for text that is not a number, so such input is turned away here too.
    if (poseSize < 64) {
        std::fprintf(stderr, "make_pictures: pose size too small\n");
        return 2;
    }
    // Creates missing parent folders as well, including the assets folder itself, which the logo
    // needs. A folder that already exists counts as success.
    if (!assets.mkpath(QStringLiteral("quorval")))
        return 1;

    bool ok = save(renderLogo(1024), assets.filePath(QStringLiteral("logo.png")));
    // The name becomes part of the file name, for example quorval/pose_connected.png.
    const struct {
        Pose pose;
        const char* name;
    } poses[] = {{Pose::disconnected, "disconnected"}, {Pose::connecting, "connecting"}, {Pose::connected, "connected"},
        {Pose::disconnecting, "disconnecting"}};
    for (const auto& entry : poses) {
        const QString file = QStringLiteral("quorval/pose_%1.png").arg(QString::fromLatin1(entry.name));
        // save stands on the left of && so that the remaining poses are still written after one
        // has failed; the other way round, the first failure would skip them.
        ok = save(renderPose(entry.pose, poseSize), assets.filePath(file)) && ok;
    }
    return ok ? 0 : 1;
}
