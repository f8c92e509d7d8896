#include "ClientArea.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QWidget>

namespace nerumbo {

void PaintClientArea(QWidget& window, QPainter& painter)
{
    const QRect client = window.rect();
    painter.save();
    painter.setClipRect(client, Qt::IntersectClip);
    painter.fillRect(client, Qt::white);
    window.render(&painter, QPoint(), QRegion(client), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.restore();
}

QPicture RecordClientArea(QWidget& window, qreal pixelsPerPixel)
{
    // Paint commands rather than pixels: played on a scaled painter, rules and
    // vector pictures come out at the device's resolution, and no page-sized
    // bitmap is needed. The recording is made at the scale it will be played
    // at, so that a raster picture sees how many pixels it covers.
    QPicture content;
    QPainter recorder(&content);
    recorder.scale(pixelsPerPixel, pixelsPerPixel);
    PaintClientArea(window, recorder);
    recorder.end();
    return content;
}

bool PlayClientArea(
    QPainter& painter, const QPicture& content, QSizeF client, QSizeF target, qreal pixelsPerPixel)
{
    if (client.isEmpty() || target.isEmpty())
        return true;
    painter.save();
    painter.scale(target.width() / client.width(), target.height() / client.height());
    painter.setClipRect(QRectF(QPointF(), client), Qt::IntersectClip);
    // Playing a recording scales it by the device's resolution over the
    // recording's own; undo that so the size is exactly the one asked for.
    const QPaintDevice* device = painter.device();
    painter.scale(double(content.logicalDpiX()) / device->logicalDpiX(),
        double(content.logicalDpiY()) / device->logicalDpiY());
    // The recording starts with its own scale; undo it too.
    painter.scale(1 / pixelsPerPixel, 1 / pixelsPerPixel);
    // QPicture::play, unlike QPainter::drawPicture, tells whether it played all.
    const bool played = const_cast<QPicture&>(content).play(&painter);
    painter.restore();
    return played;
}

} // namespace nerumbo
