#pragma once

#include "GlyphSet.h"
#include "TranslationRun.h"

#include <QPixmap>
#include <QRect>

#include <vector>

class QPainter;

namespace nerumbo {

/// The one copy of each glyph bitmap, loaded on first use and shared by the
/// chart and the papyrus. White (the bottom-left pixel's colour) is already
/// transparent; `spazio` gives a null pixmap.
const QPixmap& GlyphPicture(GlyphId id);

/// Draw the cells' glyphs that meet the dirty rectangle, in order. On a
/// screen at its own scale of 1 these are the bitmaps, pixel for pixel; at
/// any other scale (dense screens, printing, export) the glyphs' vector
/// drawings, so that they stay sharp. `spazio` draws nothing.
void DrawGlyphs(
    QPainter& painter, const std::vector<PlacedCell>& cells, const QRect& dirty, qreal devicePixelRatio);

/// The rectangle of a placed cell in the papyrus' client area.
QRect CellRect(const PlacedCell& cell);

} // namespace nerumbo
