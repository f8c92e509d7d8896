#include "BackgroundView.h"

#include "PaintTarget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace nerumbo {

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundView::setSource(const QString& source)
{
    m_source = source;
    m_sourcePending = true;
    m_picture = Picture();
    m_cache = QPixmap();
    update();
}

const Picture& BackgroundView::picture() const
{
    if (m_sourcePending) {
        m_sourcePending = false;
        m_picture = Picture(QImage(m_source));
    }
    return m_picture;
}

void BackgroundView::setPicture(const Picture& picture)
{
    m_sourcePending = false;
    m_picture = picture;
    m_cache = QPixmap();
    update();
}

const QPixmap& BackgroundView::scaledPicture(const QSize& pixelSize)
{
    if (m_cache.size() != pixelSize) {
        // Where the picture is transparent the window's white shows, as on
        // paper: the copy is made opaque once, so the widget can stay an
        // opaque one and each repaint is a plain copy.
        QImage opaque(pixelSize, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        picture().paint(painter, QRectF(opaque.rect()));
        painter.end();
        m_cache = QPixmap::fromImage(std::move(opaque));
    }
    return m_cache;
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (picture().isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    if (!PaintsAtScreenScale(painter, dpr)) {
        // Printing or rendering at another scale: draw from the source, at
        // the target's own resolution, on the window's white.
        painter.fillRect(rect(), Qt::white);
        m_picture.paint(painter, QRectF(rect()));
        return;
    }
    const QPixmap& scaled = scaledPicture((QSizeF(size()) * dpr).toSize());
    painter.drawPixmap(QRectF(rect()), scaled, QRectF(scaled.rect()));
}

} // namespace nerumbo
