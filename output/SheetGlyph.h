#pragma once

#include "ClassSheets.h"
#include "GlyphSet.h"

#include <QRectF>

class QPainter;

namespace nerumbo {

/// One glyph from its vector drawing, filling `target` in the painter's
/// coordinates: as inked on the papyrus (the drawing room's PaintGlyph), or
/// as outlines with room inside to colour, drawn with lines `lineWidth` wide
/// (painter units). The one place the cartouche and the class sheets draw a
/// glyph. `spazio` draws nothing.
void PaintSheetGlyph(
    QPainter& painter, GlyphId glyph, const QRectF& target, InkStyle style, qreal lineWidth = 0);

} // namespace nerumbo
