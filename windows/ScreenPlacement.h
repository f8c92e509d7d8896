#pragma once

class QScreen;
class QWidget;

namespace nerumbo {

/// Move a window, frame included, to the middle of the screen's available
/// area (the primary screen when none is given).
void CentreOnScreen(QWidget& window, const QScreen* screen = nullptr);

} // namespace nerumbo
