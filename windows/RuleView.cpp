#include "RuleView.h"

#include "PaintTarget.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace nerumbo {

namespace {

void DrawRule(QPainter& painter, const QRectF& area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    // Corner radius of a quarter of the shorter side, as rounded shapes have.
    const qreal radius = std::min(area.width(), area.height()) / 4.0;
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// All twenty rules have one size: they share one drawing of it, made once
// per size and pixel ratio, because an antialiased rounded path costs far
// more than copying its pixels.
const QPixmap& CachedRule(QSize size, qreal dpr)
{
    static QPixmap cache;
    if (cache.deviceIndependentSize().toSize() != size || !qFuzzyCompare(cache.devicePixelRatio(), dpr)) {
        QPixmap pixmap((QSizeF(size) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DrawRule(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        cache = pixmap;
    }
    return cache;
}

} // namespace

RuleView::RuleView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void RuleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Printing records or scales the painting: draw the vectors, so the rule
    // is sharp at the printer's resolution.
    const qreal dpr = devicePixelRatioF();
    if (!PaintsAtScreenScale(painter, dpr)) {
        DrawRule(painter, QRectF(rect()));
        return;
    }
    painter.drawPixmap(0, 0, CachedRule(size(), dpr));
}

} // namespace nerumbo
