#pragma once

#include "PaintTarget.h"
#include "PapyrusScene.h"

#include <QRect>

#include <vector>

class QPainter;

namespace nerumbo {

/// Paint the papyrus in the painter's coordinates, one unit a client pixel,
/// clipped to the client area: the window's white, the background if shown,
/// the rules, then the glyphs in text order. The one drawing of the papyrus:
/// the window's views paint their layers with the functions below, for the
/// same target, and everything that leaves the screen paints this.
void PaintPapyrus(QPainter& painter, const PapyrusScene& scene, const PaintTarget& target);

/// The background over `area` (its pixels on a screen or raster, the
/// picture itself on a vector target), on white.
void PaintBackground(
    QPainter& painter, const PapyrusBackground& background, const QRect& area, const PaintTarget& target);

/// The cells' glyphs that meet `dirty`, in order. On pixels at scale 1
/// these are the bitmaps, pixel for pixel; at any other scale each glyph is
/// drawn from its vectors once at that scale; on a vector target each is
/// its outline. `spazio` draws nothing.
void PaintGlyphs(
    QPainter& painter, const std::vector<PlacedCell>& cells, const QRect& dirty, const PaintTarget& target);

/// The papyrus as an image of `scale` times its client area, with that pixel
/// ratio and the matching resolution (96 dpi times the scale): what a screen
/// of that ratio shows. Any thread.
QImage PapyrusImage(const PapyrusScene& scene, qreal scale);

} // namespace nerumbo
