#include "SheetPainting.h"

#include "SheetGlyph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace nerumbo {

namespace {

// Outline drawings are drawn with lines this wide: clear on paper, easy to colour up to.
constexpr qreal OutlineMm = 0.3;
constexpr qreal BoxLineMm = 0.35;

QRectF Scaled(const MmRect& rect, qreal k, QPointF origin = {})
{
    return {origin.x() + rect.X * k, origin.y() + rect.Y * k, rect.Width * k, rect.Height * k};
}

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The text in its box, made smaller until it fits.
void PaintText(QPainter& painter, const SheetText& text, qreal k)
{
    const QRectF box = Scaled(text.Box, k);
    QFont font(SheetFontFamily());
    font.setPointSizeF(text.Points);
    font.setBold(text.Bold);
    font.setItalic(text.Italic);
    // A ligature would put "ﬁ" in the file's text, where search and screen readers look for "fi".
    font.setStyleStrategy(QFont::PreferNoShaping);
    const int flags = (text.Align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop
        | (text.Wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QString string = Q(text.Text);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QRectF needed = QFontMetricsF(font, painter.device()).boundingRect(box, flags, string);
        if (needed.width() <= box.width() + 0.5 && needed.height() <= box.height() + 0.5)
            break;
        font.setPointSizeF(font.pointSizeF() * 0.9);
    }
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(QRgb(0xFF000000u | text.Rgb)));
    painter.drawText(box, flags, string);
}

// The ring's outline: round at its head, flatter at its foot where the bar ties it.
QPainterPath RingPath(const QRectF& rect, qreal head, qreal foot, bool vertical)
{
    // Corners clockwise from the top left; the foot is at the bottom, or at the right end.
    const qreal topLeft = head;
    const qreal topRight = head;
    const qreal bottomRight = foot;
    const qreal bottomLeft = vertical ? foot : head;
    const qreal rightTop = vertical ? topRight : foot;
    QPainterPath path;
    path.moveTo(rect.left() + topLeft, rect.top());
    path.lineTo(rect.right() - rightTop, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * rightTop, rect.top(), 2 * rightTop, 2 * rightTop), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRight);
    path.arcTo(QRectF(rect.right() - 2 * bottomRight, rect.bottom() - 2 * bottomRight, 2 * bottomRight,
                   2 * bottomRight),
        0, -90);
    path.lineTo(rect.left() + bottomLeft, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(rect.left(), rect.top() + topLeft);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath CartoucheRingPath(const CartoucheLayout& cartouche, QPointF origin, qreal unitsPerMm)
{
    const qreal k = unitsPerMm;
    return RingPath(Scaled(cartouche.Ring, k, origin), cartouche.RingRadius * k, cartouche.FootRadius * k,
        cartouche.Orientation == CartoucheOrientation::Vertical);
}

QString SheetFontFamily()
{
    return QStringLiteral("Tahoma");
}

void PaintCartouche(
    QPainter& painter, const CartoucheLayout& cartouche, QPointF origin, qreal unitsPerMm, InkStyle style)
{
    const qreal k = unitsPerMm;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = Scaled(cartouche.Ring, k, origin);
    const qreal radius = cartouche.RingRadius * k;
    const qreal foot = cartouche.FootRadius * k;
    const bool vertical = cartouche.Orientation == CartoucheOrientation::Vertical;
    const qreal stroke = cartouche.RingStroke * k;
    const QRectF bar = Scaled(cartouche.Bar, k, origin);
    if (style == InkStyle::Ink) {
        QPen pen(Qt::black, stroke);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(CartoucheRingPath(cartouche, origin, k));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRect(bar);
    } else {
        // The rope and its tie as one band to colour: the ring's line and the bar, outlined.
        QPainterPath outer;
        const qreal half = stroke / 2;
        outer.addPath(
            RingPath(ring.adjusted(-half, -half, half, half), radius + half, foot + half, vertical));
        outer.addRect(bar);
        outer.setFillRule(Qt::WindingFill);
        QPainterPath inner;
        inner.addPath(RingPath(
            ring.adjusted(half, half, -half, -half), radius - half, std::max(foot - half, 0.0), vertical));
        painter.setPen(QPen(Qt::black, OutlineMm * k, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outer.simplified());
        painter.drawPath(inner);
    }
    for (const CartoucheCell& cell : cartouche.Cells)
        PaintSheetGlyph(painter, cell.Glyph, Scaled(cell.Box, k, origin), style, OutlineMm * k);
    painter.restore();
}

void PaintSheetPage(QPainter& painter, const SheetPage& page, qreal unitsPerMm)
{
    const qreal k = unitsPerMm;
    for (const SheetCartouche& cartouche : page.Cartouches)
        PaintCartouche(
            painter, cartouche.Layout, QPointF(cartouche.X * k, cartouche.Y * k), k, cartouche.Style);
    for (const SheetGlyph& glyph : page.Glyphs)
        PaintSheetGlyph(painter, glyph.Glyph, Scaled(glyph.Box, k), InkStyle::Ink);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), BoxLineMm * k));
    painter.setBrush(Qt::NoBrush);
    for (const MmRect& box : page.Boxes)
        painter.drawRoundedRect(Scaled(box, k), 1.2 * k, 1.2 * k);
    painter.restore();
    for (const SheetText& text : page.Texts)
        PaintText(painter, text, k);
}

} // namespace nerumbo
