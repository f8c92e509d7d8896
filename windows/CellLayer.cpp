#include "CellLayer.h"

#include "BackgroundView.h"
#include "PaintPapyrus.h"
#include "RuleView.h"
#include "Rules.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

namespace nerumbo {

CellLayer::CellLayer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CellLayer::setRules(const QList<RuleView*>& rules, BackgroundView* background)
{
    m_rules.clear();
    QList<QRect> areas;
    for (RuleView* rule : rules) {
        rule->setDrawnAbove(true);
        m_rules.append(rule);
        if (background)
            areas.append(rule->geometry().translated(-background->pos()));
    }
    m_background = background;
    if (background)
        background->setRules(areas);
    update();
}

void CellLayer::setCells(std::vector<PlacedCell> cells)
{
    m_cells = std::move(cells);
    m_focusRing.reset();
    ++m_generation;
    update();
}

QRectF CellLayer::FocusRingRect(const QRect& cell, const QRect& area)
{
    // The pen's middle two pixels outside the cell, as far out as the area allows.
    const qreal half = FocusRingWidth / 2;
    QRectF ring = QRectF(cell).adjusted(-2, -2, 2, 2);
    const QRectF inside = QRectF(area).adjusted(half, half, -half, -half);
    ring.setLeft(qMax(ring.left(), inside.left()));
    ring.setTop(qMax(ring.top(), inside.top()));
    ring.setRight(qMin(ring.right(), inside.right()));
    ring.setBottom(qMin(ring.bottom(), inside.bottom()));
    return ring;
}

void CellLayer::setFocusRing(std::optional<std::size_t> cell)
{
    if (cell && *cell >= m_cells.size())
        cell.reset();
    if (cell == m_focusRing)
        return;
    // Only the old ring's and the new ring's places are painted again.
    const auto ringArea = [this](std::size_t index) {
        return FocusRingRect(CellRect(m_cells[index]), rect()).toAlignedRect().adjusted(-2, -2, 2, 2);
    };
    if (m_focusRing)
        update(ringArea(*m_focusRing));
    m_focusRing = cell;
    if (m_focusRing)
        update(ringArea(*m_focusRing));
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
    // A shown background draws the rules with itself, on screen and in print.
    const bool drawnBeneath
        = m_background && m_background->isVisibleTo(parentWidget()) && m_background->holdsRules();
    if (!drawnBeneath) {
        QList<QRect> rules;
        for (const RuleView* rule : std::as_const(m_rules)) {
            if (rule && rule->isVisibleTo(parentWidget())) {
                const QRect area = rule->geometry().translated(-pos());
                if (area.intersects(dirty))
                    rules.append(area);
            }
        }
        PaintRules(painter, rules, PaintTarget::Screen(dpr));
    }
    PaintGlyphs(painter, m_cells, dirty, PaintTarget::Screen(dpr));
    if (m_focusRing && parentWidget() && parentWidget()->hasFocus()) {
        // The colour of the web page's focus, which reads on the papyrus, on
        // a photo and on white alike.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x1a, 0x66, 0xff), FocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(FocusRingRect(CellRect(m_cells[*m_focusRing]), rect()), 3, 3);
    }
    painter.end();
    emit painted();
}

} // namespace nerumbo
