#include "RuleView.h"

#include "PaintTarget.h"
#include "Rules.h"

#include <QPainter>

namespace nerumbo {

RuleView::RuleView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void RuleView::paintEvent(QPaintEvent*)
{
    if (m_drawnAbove)
        return;
    QPainter painter(this);
    PaintRules(painter, {rect()}, PaintTarget::Screen(devicePixelRatioF()));
}

} // namespace nerumbo
