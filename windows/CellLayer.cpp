#include "CellLayer.h"

#include "GlyphPictures.h"

#include <QPaintEvent>
#include <QPainter>

namespace nerumbo {

QRect CellRect(const PlacedCell& cell)
{
    return {cell.Position.Left, cell.Position.Top, CellSize, CellSize};
}

CellLayer::CellLayer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CellLayer::setCells(std::vector<PlacedCell> cells)
{
    m_cells = std::move(cells);
    ++m_generation;
    update();
}

const PlacedCell* CellLayer::cellAt(QPoint point) const
{
    // Later cells are drawn above earlier ones, so the last hit is the one seen.
    for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell) {
        if (CellRect(*cell).contains(point))
            return &*cell;
    }
    return nullptr;
}

void CellLayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const qreal dpr = devicePixelRatioF();
    for (const PlacedCell& cell : m_cells) {
        const QRect area = CellRect(cell);
        if (area.intersects(dirty))
            DrawGlyph(painter, cell.Glyph, area, dpr);
    }
    painter.end();
    emit painted();
}

} // namespace nerumbo
