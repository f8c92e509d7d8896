#pragma once

#include "GlyphSet.h"

#include <QPixmap>

namespace nerumbo {

/// The one copy of each glyph picture, loaded on first use and shared by the
/// chart and every cell. White (the bottom-left pixel's colour) is already
/// transparent; `spazio` gives a null pixmap.
const QPixmap& GlyphPicture(GlyphId id);

} // namespace nerumbo
