#pragma once

// What the SVG documents we write share: the opening at a size in
// millimetres, how numbers are written, and the glyphs defined once.

#include "GlyphArt.h"

#include <QByteArray>
#include <QSizeF>

#include <array>
#include <cstddef>

namespace nerumbo {

/// Browsers and editors size an SVG at 96 units to the inch.
inline constexpr qreal SvgUnitsPerInch = 96;
inline constexpr qreal MillimetresPerInch = 25.4;

/// A number as the documents write it: shortest form, ten digits.
QByteArray SvgNumber(qreal value);

/// The XML prolog and the opening <svg> element, `millimetres` wide and
/// high, its user space the `viewBox` from the origin.
QByteArray SvgOpening(QSizeF millimetres, QSizeF viewBox);

/// <defs> holding once each glyph the cells use (a blank draws nothing),
/// for a <use> per cell.
template <typename Cells> QByteArray SvgGlyphDefinitions(const Cells& cells)
{
    std::array<bool, GlyphCount> used {};
    for (const auto& cell : cells)
        used[static_cast<std::size_t>(cell.Glyph)] = cell.Glyph != GlyphId::spazio;
    QByteArray defs = "<defs>\n";
    for (std::size_t i = 0; i < GlyphCount; ++i)
        if (used[i])
            defs += GlyphSvgDefinition(static_cast<GlyphId>(i));
    return defs + "</defs>\n";
}

} // namespace nerumbo
