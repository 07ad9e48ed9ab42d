/*
 * Turns characters into shapes for two display styles. For seven-segment numbers, a character
 * first becomes a bit mask, and the mask then becomes one path made of a hexagon per set bit,
 * fitted to a cell the caller chooses. For dot-matrix words, a character becomes seven row bytes
 * that the caller queries dot by dot, painting the dots itself. Nothing here keeps state, so calls
 * may come in any order.
 */
#include "iconpainter/LedGlyphs.h"

#include <QPolygonF>

namespace LedGlyphs {

namespace {

constexpr std::uint8_t bit(Segment s)
{
    return std::uint8_t(1u << s);
}

// A segment is a stretched hexagon from `from` to `to`, pointed at both ends
// so that neighbours meet at a mitre like on a real display. The small gap
// keeps unlit neighbours visibly separate.
QPainterPath hexagon(QPointF from, QPointF to, qreal thickness, bool horizontal)
{
    // The points lie half a thickness in from each tip, which gives 45-degree ends. At thickness
    // 3.2 each tip is pulled in by 0.384, so two segments sharing a corner point do not touch.
    // `from` must be the left or upper end, or the gap would lengthen the segment.
    const qreal half = thickness / 2;
    const qreal gap = thickness * 0.12;
    QPolygonF points;
    if (horizontal) {
        const qreal left = from.x() + gap;
        const qreal right = to.x() - gap;
        const qreal y = from.y();
        points << QPointF(left, y) << QPointF(left + half, y - half)
               << QPointF(right - half, y - half) << QPointF(right, y)
               << QPointF(right - half, y + half) << QPointF(left + half, y + half);
    } else {
        const qreal top = from.y() + gap;
        const qreal bottom = to.y() - gap;
        const qreal x = from.x();
        points << QPointF(x, top) << QPointF(x + half, top + half)
               << QPointF(x + half, bottom - half) << QPointF(x, bottom)
               << QPointF(x - half, bottom - half) << QPointF(x - half, top + half);
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

} // namespace

std::uint8_t segmentsFor(QChar c)
{
    static constexpr std::array<std::uint8_t, 10> digits = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // This range check keeps the table index within 0 to 9; digits of other scripts fall through
    // to blank.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return digits[std::size_t(c.unicode() - '0')];
    if (c == QLatin1Char('-'))
        return bit(SegG);
    return 0;
}

QPainterPath segmentPath(Segment segment, const QRectF &cell, qreal thickness)
{
    // Hexagons are built around centre lines, so these are inset by half a stroke to keep the
    // outer edges on the cell's border. A cell 12.5 wide at x 0 with thickness 3.2 has its
    // uprights centred at 1.6 and 10.9.
    const qreal half = thickness / 2;
    const qreal left = cell.left() + half;
    const qreal right = cell.right() - half;
    const qreal top = cell.top() + half;
    const qreal bottom = cell.bottom() - half;
    const qreal middle = cell.center().y();
    switch (segment) {
    case SegA:
        return hexagon({left, top}, {right, top}, thickness, true);
    case SegB:
        return hexagon({right, top}, {right, middle}, thickness, false);
    case SegC:
        return hexagon({right, middle}, {right, bottom}, thickness, false);
    case SegD:
        return hexagon({left, bottom}, {right, bottom}, thickness, true);
    case SegE:
        return hexagon({left, middle}, {left, bottom}, thickness, false);
    case SegF:
        return hexagon({left, top}, {left, middle}, thickness, false);
    case SegG:
        return hexagon({left, middle}, {right, middle}, thickness, true);
    // The count is no segment, so it yields an empty path.
    case SegmentCount:
        break;
    }
    return QPainterPath();
}

QPainterPath digitPath(std::uint8_t mask, const QRectF &cell, qreal thickness)
{
    QPainterPath path;
    // Bit 7 is never tested, and a mask of 0 gives an empty path.
    for (int s = SegA; s < SegmentCount; ++s) {
        if (mask & bit(Segment(s)))
            path.addPath(segmentPath(Segment(s), cell, thickness));
    }
    return path;
}

MatrixGlyph matrixGlyph(QChar c)
{
    switch (c.unicode()) {
    case 'A':
        return {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'B':
        return {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E};
    case 'C':
        return {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E};
    case 'D':
        return {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    case 'E':
        return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    case 'G':
        return {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F};
    case 'H':
        return {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'N':
        return {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11};
    case 'P':
        return {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    case 'R':
        return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    case 'S':
        return {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    case 'T':
        return {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    case 'U':
        return {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    case 'X':
        return {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11};
    // Lower-case letters end here too, with all rows zero.
    default:
        return {};
    }
}

bool matrixDotLit(const MatrixGlyph &glyph, int column, int row)
{
    // Checked first, because a bad row would index past the array and a column above 4 would make
    // the shift negative.
    if (column < 0 || column >= MatrixColumns || row < 0 || row >= MatrixRows)
        return false;
    // Column 0 tests 0x10 and column 4 tests 0x01.
    return glyph[std::size_t(row)] & (1u << (MatrixColumns - 1 - column));
}

} // namespace LedGlyphs
