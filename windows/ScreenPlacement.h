#pragma once

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace nerumbo {

/// Where a window's frame goes on a screen's available area: centred when it
/// fits; along a side it does not fit, at the area's start, so that the
/// title bar and the top left corner are always on the screen. The window
/// keeps its size either way.
QPoint PlacedFrameTopLeft(QRect frame, QRect available);

/// Move a window, frame included, to the middle of the screen's available
/// area (the primary screen when none is given), or as near as it fits.
void CentreOnScreen(QWidget& window, const QScreen* screen = nullptr);

} // namespace nerumbo
