#include "iconpainter/Pictures.h"

#include "iconpainter/LedGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>

namespace Pictures {

namespace {

// One hue of the palette: the two ends of its gradient and its outline.
struct Tone
{
    QColor light;
    QColor dark;
    QColor rim;
};

const Tone Green{QColor(0x6f, 0xdc, 0x8c), QColor(0x1f, 0x9a, 0x46), QColor(0x14, 0x6b, 0x30)};
const Tone Red{QColor(0xff, 0x8a, 0x7a), QColor(0xd2, 0x3a, 0x2e), QColor(0x8e, 0x1f, 0x17)};
const Tone Blue{QColor(0x6c, 0xb4, 0xf5), QColor(0x1f, 0x6f, 0xc7), QColor(0x14, 0x4a, 0x8a)};
const Tone Amber{QColor(0xff, 0xd9, 0x5a), QColor(0xf5, 0xa0, 0x0f), QColor(0xb8, 0x6e, 0x00)};
const Tone Slate{QColor(0x9a, 0xa6, 0xb5), QColor(0x56, 0x61, 0x6f), QColor(0x35, 0x3d, 0x47)};
const Tone Moon{QColor(0xe4, 0xec, 0xfb), QColor(0x80, 0x98, 0xca), QColor(0x45, 0x59, 0x88)};
const Tone Bezel{QColor(0x4a, 0x51, 0x5b), QColor(0x1b, 0x1e, 0x23), QColor(0x0b, 0x0d, 0x10)};

const QColor LedAmber(0xff, 0xb3, 0x1a);
const QColor LedGreen(0x3e, 0xe0, 0x6a);
const QColor LedRed(0xff, 0x4a, 0x3d);
const QColor LedFace(0x0c, 0x0e, 0x11);
const QColor Symbol(Qt::white);

// Outline width of every shape: one pixel at the pictures' own size, which
// is one unit of the design grid except in the badge grid of a tool-bar icon.
// At other sizes it is rounded to whole pixels (see crisp).
constexpr qreal Rim = 1.0;
constexpr qreal BadgeRimAt32 = 0.5;
// How much of an LED's colour an unlit segment or dot still shows: enough to
// read as a board, little enough not to blur the lit ones at actual size.
constexpr int UnlitSegmentAlpha = 34;
constexpr int UnlitDotAlpha = 20;
// Segment strokes thinner than this, in pixels, are drawn lit ones only.
constexpr qreal UnlitMinimumPixels = 2.0;

// One device pixel in units of the design grid the painter is scaled to.
qreal devicePixel(const QPainter &p)
{
    return 1.0 / p.worldTransform().m11();
}

// A line `units` wide, widened or narrowed to a whole number of device
// pixels and never below one: a line a fraction of a pixel wide is smeared
// over its neighbours and looks soft.
qreal crisp(const QPainter &p, qreal units)
{
    const qreal pixel = devicePixel(p);
    return qMax(1, qRound(units / pixel)) * pixel;
}

QPainterPath stroked(const QPainterPath &centreLine, qreal width, Qt::PenCapStyle cap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath regularPolygon(QPointF centre, qreal radius, int corners, qreal firstAngle)
{
    QPolygonF points;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = qDegreesToRadians(firstAngle + 360.0 * i / corners);
        points << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// A four-pointed sparkle, the small star of the night sky and the emblem.
QPainterPath sparkle(QPointF centre, qreal outer, qreal inner)
{
    QPolygonF points;
    for (int i = 0; i < 8; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        const qreal angle = qDegreesToRadians(-90.0 + 45.0 * i);
        points << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// The common look of every coloured shape: a soft shadow below, a gradient
// from light at the top to dark at the bottom, a gloss over the upper part
// and a thin darker rim that keeps it readable on light and dark tool bars.
void paintShape(QPainter &p, const QPainterPath &shape, const Tone &tone, qreal rim = Rim,
                bool shadow = true)
{
    rim = crisp(p, rim);
    const QRectF box = shape.boundingRect();
    if (shadow)
        p.fillPath(shape.translated(0, rim), QColor(0, 0, 0, 48));

    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, tone.light);
    fill.setColorAt(1, tone.dark);
    p.fillPath(shape, fill);

    QLinearGradient gloss(box.topLeft(), QPointF(box.left(), box.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath upperHalf;
    upperHalf.addRect(QRectF(box.topLeft(), QSizeF(box.width(), box.height() / 2)));
    p.fillPath(shape.intersected(upperHalf), gloss);

    p.strokePath(shape, QPen(tone.rim, rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// White symbols on badges, in the 16-unit grid of the log icons. Strokes are
// two units wide and centred on the disc, so at 16 pixels the upright ones
// cover whole pixel columns and stay sharp.
constexpr qreal SymbolStroke = 2.0;

QPainterPath tickSymbol()
{
    QPainterPath tick;
    tick.moveTo(4.4, 8.3);
    tick.lineTo(6.9, 10.8);
    tick.lineTo(11.6, 5.4);
    return stroked(tick, SymbolStroke, Qt::RoundCap);
}

QPainterPath exclamationSymbol()
{
    return stroked(line({8, 4.0}, {8, 8.9}), SymbolStroke, Qt::RoundCap)
        .united(circle({8, 11.9}, 1.25));
}

QPainterPath letterISymbol()
{
    QPainterPath stem = stroked(line({8, 7.2}, {8, 11.6}), SymbolStroke, Qt::RoundCap);
    return stem.united(circle({8, 4.4}, 1.3));
}

QPainterPath emblemSymbol()
{
    return sparkle({8, 8}, 4.6, 1.35);
}

// A coloured disc or plate carrying a white symbol, drawn in the 16-unit
// grid whatever the image size, so the log icons and the larger tool-bar
// badges share one design.
// The tiny log icons go without the shadow, which would only blur them.
void paintBadge(QPainter &p, const QPainterPath &plate, const Tone &tone,
                const QPainterPath &symbol, qreal rim, bool shadow)
{
    rim = crisp(p, rim);
    paintShape(p, plate, tone, rim, shadow);
    p.fillPath(symbol.translated(0, rim * 0.6), QColor(0, 0, 0, 60));
    p.fillPath(symbol, Symbol);
}

QPainterPath disc16()
{
    return circle({8, 8}, 7.2);
}

// Scales a painter from the 32-unit grid of the tool-bar icons to the
// 16-unit grid of the badges.
void useBadgeGrid(QPainter &p)
{
    p.scale(2, 2);
}

// A seven-segment number such as "41.05" with its lit and unlit segments;
// returns the x where the next element may start.
qreal paintSegmentNumber(QPainter &p, const QString &text, QPointF topLeft, QSizeF cell,
                         qreal thickness, const QColor &lit)
{
    // The usual forward lean of LED digits.
    QTransform lean;
    lean.translate(topLeft.x(), topLeft.y() + cell.height());
    lean.shear(-0.08, 0);
    lean.translate(-topLeft.x(), -topLeft.y() - cell.height());

    const qreal spacing = thickness;
    QColor unlit = lit;
    unlit.setAlpha(UnlitSegmentAlpha);
    QColor glow = lit;
    glow.setAlpha(90);

    qreal x = topLeft.x();
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            const QRectF dot(x - spacing * 0.5, topLeft.y() + cell.height() - thickness, thickness,
                             thickness);
            p.fillPath(lean.map(roundedRect(dot, thickness * 0.2)), lit);
            x += thickness * 0.9;
            continue;
        }
        const QRectF box(QPointF(x, topLeft.y()), cell);
        const std::uint8_t mask = LedGlyphs::segmentsFor(c);
        const QPainterPath shape = lean.map(LedGlyphs::digitPath(mask, box, thickness));
        // Unlit segments and the glow need a few pixels per stroke; with
        // fewer they only blur the lit ones into a smudge.
        if (thickness >= UnlitMinimumPixels * devicePixel(p)) {
            p.fillPath(lean.map(LedGlyphs::digitPath(std::uint8_t(~mask & 0x7F), box, thickness)),
                       unlit);
            p.strokePath(shape, QPen(glow, thickness * 0.35));
        }
        p.fillPath(shape, lit);
        x += cell.width() + spacing;
    }
    return x;
}

// A dot-matrix word with every dot of its cells shown, lit or unlit.
void paintMatrixText(QPainter &p, const QString &text, QPointF topLeft, qreal pitch,
                     const QColor &lit)
{
    QColor unlit = lit;
    unlit.setAlpha(UnlitDotAlpha);
    const qreal radius = pitch * 0.44;
    qreal left = topLeft.x();
    for (const QChar c : text) {
        const LedGlyphs::MatrixGlyph glyph = LedGlyphs::matrixGlyph(c);
        for (int row = 0; row < LedGlyphs::MatrixRows; ++row) {
            for (int column = 0; column < LedGlyphs::MatrixColumns; ++column) {
                const QPointF centre(left + (column + 0.5) * pitch,
                                     topLeft.y() + (row + 0.5) * pitch);
                const bool on = LedGlyphs::matrixDotLit(glyph, column, row);
                p.fillPath(circle(centre, radius), on ? lit : unlit);
            }
        }
        left += (LedGlyphs::MatrixColumns + 1) * pitch;
    }
}

qreal matrixTextWidth(const QString &text, qreal pitch)
{
    return (text.size() * (LedGlyphs::MatrixColumns + 1) - 1) * pitch;
}

// The dark housing and face of a display board.
void paintBoard(QPainter &p, const QRectF &outer, qreal radius, qreal bezel)
{
    paintShape(p, roundedRect(outer, radius), Bezel, Rim, false);
    const QRectF face = outer.adjusted(bezel, bezel, -bezel, -bezel);
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, LedFace.lighter(140));
    shade.setColorAt(1, LedFace);
    p.fillPath(roundedRect(face, radius - bezel * 0.6), shade);
}

// A seven-segment digit three pixels wide and five high, every segment one
// pixel thick; neighbouring segments share their corner pixels.
QPainterPath pixelDigit(std::uint8_t mask, QPoint topLeft)
{
    static constexpr std::array<QRect, LedGlyphs::SegmentCount> segments = {
        QRect(0, 0, 3, 1), QRect(2, 0, 1, 3), QRect(2, 2, 1, 3), QRect(0, 4, 3, 1),
        QRect(0, 2, 1, 3), QRect(0, 0, 1, 3), QRect(0, 2, 3, 1)};
    QPainterPath digit;
    for (std::size_t segment = 0; segment < segments.size(); ++segment) {
        if (mask & (1u << segment))
            digit.addRect(segments[segment].translated(topLeft));
    }
    return digit.simplified();
}

// An up or down pointing triangle of the window icon.
QPainterPath trendArrow(const QRectF &box, bool up)
{
    QPolygonF points;
    if (up)
        points << QPointF(box.center().x(), box.top()) << box.bottomRight() << box.bottomLeft();
    else
        points << box.topLeft() << box.topRight() << QPointF(box.center().x(), box.bottom());
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

} // namespace

void logOk(QPainter &p)
{
    paintBadge(p, disc16(), Green, tickSymbol(), Rim, false);
}

void logError(QPainter &p)
{
    paintBadge(p, disc16(), Red, exclamationSymbol(), Rim, false);
}

void logInfo(QPainter &p)
{
    paintBadge(p, disc16(), Blue, letterISymbol(), Rim, false);
}

void send(QPainter &p)
{
    // A paper plane flying off to the upper right: what mail programs and
    // messengers show for sending.
    const QPointF nose(29.5, 2.5);
    const QPointF wingTip(2.5, 13.5);
    const QPointF fold(13, 19);
    const QPointF tail(18.5, 29.5);
    QPainterPath plane;
    plane.addPolygon(QPolygonF{nose, wingTip, fold, tail});
    plane.closeSubpath();
    paintShape(p, plane, Blue);

    // The far wing lies in the shade of the near one, and the crease between
    // them shows that the sheet is folded.
    QPainterPath farWing;
    farWing.addPolygon(QPolygonF{nose, fold, tail});
    farWing.closeSubpath();
    p.fillPath(farWing, QColor(0, 0, 0, 60));
    p.strokePath(line(fold, nose), QPen(Blue.rim, crisp(p, Rim), Qt::SolidLine, Qt::RoundCap));
}

void powerOff(QPainter &p)
{
    const QRectF ring(6.5, 7.5, 19, 19);
    QPainterPath arc;
    arc.arcMoveTo(ring, 58);
    arc.arcTo(ring, 58, -296);
    const QPainterPath symbol =
        stroked(arc, 4.0, Qt::RoundCap)
            .united(stroked(line({16, 4.5}, {16, 15.5}), 4.0, Qt::RoundCap));
    paintShape(p, symbol, Red);
}

void day(QPainter &p)
{
    const QPointF centre(16, 16);
    QPainterPath sun = circle(centre, 6.8);
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(45.0 * i);
        const QPointF direction(qCos(angle), qSin(angle));
        sun = sun.united(
            stroked(line(centre + direction * 10.2, centre + direction * 13.6), 3.0, Qt::RoundCap));
    }
    paintShape(p, sun, Amber);
}

void night(QPainter &p)
{
    const QPainterPath crescent = circle({14.5, 17.5}, 11.5).subtracted(circle({21.5, 11.5}, 9.5));
    paintShape(p, crescent, Moon);
    paintShape(p, sparkle({24.5, 9.5}, 4.6, 1.4), Moon);
}

void gear(QPainter &p)
{
    const QPointF centre(16, 16);
    QPainterPath wheel = circle(centre, 10.2);
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(45.0 * i);
        wheel = wheel.united(turn.map(roundedRect(QRectF(-2.6, -14.2, 5.2, 6.0), 1.2)));
    }
    paintShape(p, wheel.subtracted(circle(centre, 4.4)), Slate);
}

void info(QPainter &p)
{
    useBadgeGrid(p);
    paintBadge(p, circle({8, 8}, 7.0), Blue, letterISymbol(), BadgeRimAt32, true);
}

void emblem(QPainter &p)
{
    useBadgeGrid(p);
    paintBadge(p, regularPolygon({8, 8}, 7.3, 6, -90), Slate, emblemSymbol(), BadgeRimAt32, true);
}

void add(QPainter &p)
{
    const QPainterPath plus =
        roundedRect(QRectF(4.5, 12, 23, 8), 2.2).united(roundedRect(QRectF(12, 4.5, 8, 23), 2.2));
    paintShape(p, plus, Green);
}

void remove(QPainter &p)
{
    paintShape(p, roundedRect(QRectF(4.5, 12, 23, 8), 2.2), Red);
}

void windowIcon(QPainter &p)
{
    paintBoard(p, QRectF(2, 2, 60, 60), 11, 4);
    const QSizeF cell(12.5, 19);
    const qreal thickness = 3.2;

    p.fillPath(trendArrow(QRectF(10, 13, 10, 9), true), LedGreen);
    paintSegmentNumber(p, QStringLiteral("48"), QPointF(25, 9), cell, thickness, LedAmber);

    p.fillPath(trendArrow(QRectF(10, 42, 10, 9), false), LedRed);
    paintSegmentNumber(p, QStringLiteral("47"), QPointF(25, 36), cell, thickness, LedAmber);
}

void windowIconSmall(QPainter &p)
{
    // The board of the large icon redrawn pixel by pixel for 16 pixels: a
    // plain face, one rate up and one down, digits of single-pixel strokes
    // without lean, glow or unlit segments, so that no stroke is split
    // between two pixels.
    QPainterPath housing;
    housing.addRect(0, 0, 16, 16);
    QPainterPath face;
    face.addRect(1, 1, 14, 14);
    for (const QPointF corner : {QPointF(0, 0), QPointF(14, 0), QPointF(0, 14), QPointF(14, 14)}) {
        // Two pixels off each corner of the housing round it at this size.
        QPainterPath cut;
        cut.addRect(QRectF(corner, QSizeF(2, 2)));
        QPainterPath keep;
        keep.addRect(
            QRectF(corner + QPointF(corner.x() ? 0 : 1, corner.y() ? 0 : 1), QSizeF(1, 1)));
        housing = housing.subtracted(cut.subtracted(keep));
        QPainterPath faceCorner;
        faceCorner.addRect(
            QRectF(corner + QPointF(corner.x() ? 0 : 1, corner.y() ? 0 : 1), QSizeF(1, 1)));
        face = face.subtracted(faceCorner);
    }
    p.fillPath(housing, Bezel.light);
    p.fillPath(face, LedFace);

    const auto digit = [&p](QChar c, int left, int top) {
        p.fillPath(pixelDigit(LedGlyphs::segmentsFor(c), QPoint(left, top)), LedAmber);
    };
    const auto arrow = [&p](int top, bool up, const QColor &colour) {
        p.fillRect(QRectF(3, top, 1, 5), colour);
        p.fillRect(QRectF(2, up ? top + 1 : top + 3, 3, 1), colour);
    };
    arrow(2, true, LedGreen);
    digit(QLatin1Char('4'), 7, 2);
    digit(QLatin1Char('8'), 11, 2);
    arrow(9, false, LedRed);
    digit(QLatin1Char('4'), 7, 9);
    digit(QLatin1Char('7'), 11, 9);
}

void logo(QPainter &p)
{
    const QRectF outer(1, 1, 248, 65);
    paintBoard(p, outer, 8, 3);

    const QString title = QStringLiteral("EXCHANGE RATES");
    const qreal titlePitch = 2.4;
    paintMatrixText(p, title,
                    QPointF(outer.center().x() - matrixTextWidth(title, titlePitch) / 2, 8.5),
                    titlePitch, LedAmber);

    const QString currency = QStringLiteral("USD");
    const qreal codePitch = 2.5;
    const QSizeF cell(12.5, 24);
    const qreal thickness = 3.2;
    const qreal top = 31;
    paintMatrixText(p, currency, QPointF(25, top + (cell.height() - 7 * codePitch) / 2), codePitch,
                    LedAmber);
    const qreal afterBuy =
        paintSegmentNumber(p, QStringLiteral("41.05"), QPointF(81, top), cell, thickness, LedGreen);
    paintSegmentNumber(p, QStringLiteral("41.55"), QPointF(afterBuy + 14, top), cell, thickness,
                       LedRed);
}

} // namespace Pictures
