#pragma once

#include <QtGlobal>

class QPainter;

namespace nerumbo {

/// Whether the painter draws onto the screen at the widget's own pixel ratio.
/// False when it records (the print path plays the recording back at the
/// printer's resolution) or scales otherwise: then a screen-sized cached copy
/// would be enlarged, and the caller should draw from its source instead.
bool PaintsAtScreenScale(const QPainter& painter, qreal devicePixelRatio);

/// The scale at which the painter draws into pixels, when it draws into a
/// raster image with nothing but the same scale on both axes; 0 otherwise
/// (recording, printing, SVG, rotation, uneven scales).
qreal RasterScale(const QPainter& painter);

} // namespace nerumbo
