#include "GlyphView.h"

#include <QPainter>

namespace nerumbo {

GlyphView::GlyphView(QWidget* parent)
    : QWidget(parent)
{
    // Transparent cell: the background and older cells show through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void GlyphView::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void GlyphView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace nerumbo
