#pragma once

#include "Bitmap.h"

#include <QString>

#include <vector>

namespace artgen {

struct NamedGlyph {
    QString name;
    GlyphBitmap bitmap;
};

/// The 29 glyph pictures in alphabet order, each drawn large with vector
/// strokes and brought down to crisp 1-bit pixels.
std::vector<NamedGlyph> DrawGlyphs();

} // namespace artgen
