#include "CellLayer.h"

#include "BackgroundView.h"
#include "PaintPapyrus.h"
#include "RuleView.h"
#include "Rules.h"

#include <QPaintEvent>
#include <QPainter>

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
    painter.end();
    emit painted();
}

} // namespace nerumbo
