#include "Rules.h"

#include "PapyrusGeometry.h"

#include <QImage>
#include <QPainter>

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
// per size and scale, because an antialiased rounded path costs far more
// than copying its pixels. One per thread, so that a save on a worker and
// the window's repaints never share it.
struct CachedDrawing {
    QImage image;
    QSize size;
    qreal scale = 0;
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

const CachedDrawing& CachedRule(QSize size, qreal scale)
{
    thread_local CachedDrawing cache;
    if (cache.size != size || !qFuzzyCompare(cache.scale, scale)) {
        QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DrawRule(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        // The drawing is symmetric top to bottom; the middle is checked, not assumed.
        cache.cap = RoundedRows(image);
        cache.solidMiddle = 2 * cache.cap < image.height()
            && RoundedRows(image.mirrored(false, true)) == cache.cap
            && RoundedRows(image.copy(0, cache.cap, image.width(), image.height() - 2 * cache.cap)) == 0;
        cache.image = std::move(image);
        cache.size = size;
        cache.scale = scale;
    }
    return cache;
}

} // namespace

qreal RuleRadius(const QRect& rule)
{
    return OutlineOf(rule.x(), rule.y(), rule.width(), rule.height()).Radius;
}

void PaintRules(QPainter& painter, const QList<QRect>& rules, const PaintTarget& target)
{
    if (rules.isEmpty())
        return;
    if (!target.pixels()) {
        painter.save();
        for (const QRect& rule : rules)
            DrawRule(painter, QRectF(rule));
        painter.restore();
        return;
    }
    // Only the rounded ends need blending; the long solid middles are plain fills.
    const qreal scale = target.scale();
    for (const QRect& rule : rules) {
        const CachedDrawing& drawing = CachedRule(rule.size(), scale);
        if (!drawing.solidMiddle || scale != std::floor(scale)) {
            painter.drawImage(rule.topLeft(), drawing.image);
            continue;
        }
        const qreal cap = drawing.cap / scale;
        const QRectF top(0, 0, drawing.image.width(), drawing.cap);
        const QRectF bottom(0, drawing.image.height() - drawing.cap, drawing.image.width(), drawing.cap);
        painter.drawImage(QRectF(QPointF(rule.topLeft()), QSizeF(rule.width(), cap)), drawing.image, top);
        painter.drawImage(
            QRectF(QPointF(rule.left(), rule.top() + rule.height() - cap), QSizeF(rule.width(), cap)),
            drawing.image, bottom);
        painter.fillRect(
            QRectF(rule.left(), rule.top() + cap, rule.width(), rule.height() - 2 * cap), Qt::black);
    }
}

} // namespace nerumbo
