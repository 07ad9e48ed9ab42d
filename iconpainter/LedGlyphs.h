#pragma once

#include <QChar>
#include <QPainterPath>
#include <QRectF>

#include <array>
#include <cstdint>

// The two lettering styles of an LED rate board, drawn as paths so that the
// pictures come out the same on every machine, whatever fonts it has.
namespace LedGlyphs {

// Seven-segment digits: bit 0 is segment a (top), then clockwise b to f, and
// bit 6 is g (middle).
enum Segment : std::uint8_t
{
    SegA,
    SegB,
    SegC,
    SegD,
    SegE,
    SegF,
    SegG,
    SegmentCount
};

// Lit segments of a digit or minus sign; anything else shows blank.
std::uint8_t segmentsFor(QChar c);

// Outline of one segment in a digit cell whose strokes are `thickness` wide.
QPainterPath segmentPath(Segment segment, const QRectF &cell, qreal thickness);

// Outline of all segments of `mask` in the cell.
QPainterPath digitPath(std::uint8_t mask, const QRectF &cell, qreal thickness);

// Dot-matrix letters, 5 columns by 7 rows; bit 4 of a row is its left column.
constexpr int MatrixColumns = 5;
constexpr int MatrixRows = 7;
using MatrixGlyph = std::array<std::uint8_t, MatrixRows>;

// Rows of a capital letter or space; characters without a glyph show blank.
MatrixGlyph matrixGlyph(QChar c);

// Whether the dot at `column`, `row` of the glyph is lit; false outside it.
bool matrixDotLit(const MatrixGlyph &glyph, int column, int row);

} // namespace LedGlyphs
