#pragma once

#include "Bitmap.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace artgen {

struct NamedGlyph {
    QString name;
    GlyphBitmap bitmap;
    /// The drawing that the bitmap is reduced from, as an SVG of 40 x 40
    /// user units, black on transparent.
    QByteArray svg;
};

/// The 29 glyph pictures in alphabet order, each drawn large with vector
/// strokes and brought down to crisp 1-bit pixels, each with its drawing
/// kept as vector paths.
std::vector<NamedGlyph> DrawGlyphs();

} // namespace artgen
