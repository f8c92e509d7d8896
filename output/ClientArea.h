#pragma once

#include <QSizeF>

class QPainter;
class QPicture;
class QWidget;

namespace nerumbo {

/// The one drawing of a window's client area that printing, saving and
/// copying share: white, then the window's background and its visible
/// children, clipped to its rectangle, in the painter's coordinates.
/// At the window's own pixel ratio this is exactly what the screen shows;
/// at any other scale, and when recorded, the children draw from their
/// vectors and sources.
void PaintClientArea(QWidget& window, QPainter& painter);

/// The client area recorded as paint commands, to be played on a device of
/// another resolution (a printer, an SVG or PDF file) with PlayClientArea.
/// `pixelsPerPixel` is how many device pixels a pixel of the client area
/// will cover there: pictures are recorded at that resolution, no finer.
QPicture RecordClientArea(QWidget& window, qreal pixelsPerPixel = 1);

/// Play a recording of a client area of `client` pixels, made at
/// `pixelsPerPixel`, so that it fills exactly `target` (in the painter's
/// current coordinates) from the origin, clipped to it. False when the
/// recording cannot be played whole: something in it could not be recorded.
[[nodiscard]] bool PlayClientArea(
    QPainter& painter, const QPicture& content, QSizeF client, QSizeF target, qreal pixelsPerPixel = 1);

} // namespace nerumbo
