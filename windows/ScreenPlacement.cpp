#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nerumbo {

namespace {

// The start of a length `size` centred on the span [start, start + length),
// or the span's start when it is too long to fit.
int PlacedStart(int size, int start, int length)
{
    return size <= length ? start + (length - size) / 2 : start;
}

} // namespace

QPoint PlacedFrameTopLeft(QRect frame, QRect available)
{
    return {PlacedStart(frame.width(), available.left(), available.width()),
        PlacedStart(frame.height(), available.top(), available.height())};
}

void CentreOnScreen(QWidget& window, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(PlacedFrameTopLeft(window.frameGeometry(), screen->availableGeometry()));
}

} // namespace nerumbo
