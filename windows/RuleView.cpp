#include "RuleView.h"

#include "PaintTarget.h"
#include "PapyrusGeometry.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace nerumbo {

namespace {

void DrawRule(QPainter& painter, const QRectF& area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, RuleOutlineWidth));
    painter.setBrush(Qt::black);
    const RuleOutline outline = OutlineOf(area.x(), area.y(), area.width(), area.height());
    painter.drawRoundedRect(
        QRectF(outline.X, outline.Y, outline.Width, outline.Height), outline.Radius, outline.Radius);
}

// All twenty rules have one size: they share one drawing of it, made once
// per size and pixel ratio, because an antialiased rounded path costs far
// more than copying its pixels.
struct CachedDrawing {
    QPixmap pixmap;
    // Device rows at the top and at the bottom that the rounding touches;
    // every row between them is solid black from edge to edge.
    int cap = 0;
    bool solidMiddle = false;
};

// Rows from the top down to the first one that is solid black throughout.
int RoundedRows(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::all_of(line, line + image.width(), [](QRgb pixel) { return pixel == qRgba(0, 0, 0, 255); }))
            return y;
    }
    return image.height();
}

const CachedDrawing& CachedRule(QSize size, qreal dpr)
{
    static CachedDrawing cache;
    if (cache.pixmap.deviceIndependentSize().toSize() != size
        || !qFuzzyCompare(cache.pixmap.devicePixelRatio(), dpr)) {
        QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawRule(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        // The drawing is symmetric top to bottom; the middle is checked, not assumed.
        cache.cap = RoundedRows(image);
        cache.solidMiddle = 2 * cache.cap < image.height()
            && RoundedRows(image.mirrored(false, true)) == cache.cap
            && RoundedRows(image.copy(0, cache.cap, image.width(), image.height() - 2 * cache.cap)) == 0;
        cache.pixmap = QPixmap::fromImage(std::move(image));
    }
    return cache;
}

} // namespace

void DrawRules(QPainter& painter, const QList<QRect>& rules, qreal devicePixelRatio)
{
    if (rules.isEmpty())
        return;
    // Printing records or scales the painting: draw the vectors, so the rule
    // is sharp at the printer's resolution.
    if (!PaintsAtScreenScale(painter, devicePixelRatio)) {
        painter.save();
        for (const QRect& rule : rules)
            DrawRule(painter, QRectF(rule));
        painter.restore();
        return;
    }
    // Rules of one size share one drawing; only their rounded ends need
    // blending, the long solid middles are plain fills.
    for (const QRect& rule : rules) {
        const CachedDrawing& drawing = CachedRule(rule.size(), devicePixelRatio);
        if (!drawing.solidMiddle || devicePixelRatio != std::floor(devicePixelRatio)) {
            painter.drawPixmap(rule.topLeft(), drawing.pixmap);
            continue;
        }
        const qreal cap = drawing.cap / devicePixelRatio;
        const QRectF top(0, 0, drawing.pixmap.width(), drawing.cap);
        const QRectF bottom(0, drawing.pixmap.height() - drawing.cap, drawing.pixmap.width(), drawing.cap);
        painter.drawPixmap(QRectF(QPointF(rule.topLeft()), QSizeF(rule.width(), cap)), drawing.pixmap, top);
        painter.drawPixmap(
            QRectF(QPointF(rule.left(), rule.top() + rule.height() - cap), QSizeF(rule.width(), cap)),
            drawing.pixmap, bottom);
        painter.fillRect(
            QRectF(rule.left(), rule.top() + cap, rule.width(), rule.height() - 2 * cap), Qt::black);
    }
}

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
    DrawRules(painter, {rect()}, devicePixelRatioF());
}

} // namespace nerumbo
