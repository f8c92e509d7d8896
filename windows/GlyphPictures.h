#pragma once

#include "GlyphSet.h"

#include <QPixmap>

class QPainter;
class QRectF;

namespace nerumbo {

/// The one copy of each glyph bitmap, loaded on first use and shared by the
/// chart and the papyrus. White (the bottom-left pixel's colour) is already
/// transparent; `spazio` gives a null pixmap.
const QPixmap& GlyphPicture(GlyphId id);

/// Draw a glyph into a cell. On a screen at its own scale of 1 this is the
/// bitmap, pixel for pixel; at any other scale (dense screens, printing,
/// export) the glyph's vector drawing, so that it stays sharp. `spazio` draws
/// nothing.
void DrawGlyph(QPainter& painter, GlyphId id, const QRectF& target, qreal devicePixelRatio);

} // namespace nerumbo
