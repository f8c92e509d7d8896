#include "CartoucheSvg.h"

#include "CartoucheExport.h"
#include "GlyphArt.h"
#include "SheetPainting.h"
#include "Texts.h"

#include <QPainterPath>

#include <array>

namespace nerumbo {

namespace {

constexpr qreal MmPerInch = 25.4;
constexpr qreal SvgDpi = 96;

QByteArray Number(qreal value)
{
    return QByteArray::number(value, 'g', 10);
}

// Path data of a painter path made of lines and cubic curves.
QByteArray PathData(const QPainterPath& path)
{
    QByteArray data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement: data += 'M'; break;
        case QPainterPath::LineToElement: data += 'L'; break;
        case QPainterPath::CurveToElement: data += 'C'; break;
        case QPainterPath::CurveToDataElement: data += ' '; break;
        }
        data += Number(element.x) + ' ' + Number(element.y);
    }
    return data + 'Z';
}

} // namespace

QByteArray CartoucheSvg(const CartoucheLayout& cartouche, const QString& name)
{
    const qreal k = SvgDpi / MmPerInch;
    const qreal widthMm = cartouche.Width + 2 * CartoucheMarginMm;
    const qreal heightMm = cartouche.Height + 2 * CartoucheMarginMm;
    const QPointF origin(CartoucheMarginMm * k, CartoucheMarginMm * k);

    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " version=\"1.1\" width=\""
        + Number(widthMm) + "mm\" height=\"" + Number(heightMm) + "mm\" viewBox=\"0 0 " + Number(widthMm * k)
        + ' ' + Number(heightMm * k) + "\">\n";
    const QByteArray title = EscapedXml(name).toUtf8();
    svg += "<title>" + title + "</title>\n<desc>" + EscapedXml(Say(Text::CartoucheDescription, name)).toUtf8()
        + "</desc>\n";

    std::array<bool, GlyphCount> used {};
    for (const CartoucheCell& cell : cartouche.Cells)
        used[static_cast<std::size_t>(cell.Glyph)] = cell.Glyph != GlyphId::spazio;
    svg += "<defs>\n";
    for (std::size_t i = 0; i < GlyphCount; ++i)
        if (used[i])
            svg += GlyphSvgDefinition(static_cast<GlyphId>(i));
    svg += "</defs>\n";

    // Bevelled joins, as the painter draws the ring in the PNG and the PDF.
    svg += "<path d=\"" + PathData(CartoucheRingPath(cartouche, origin, k))
        + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + Number(cartouche.RingStroke * k)
        + "\" stroke-linejoin=\"bevel\"/>\n";
    svg += "<rect x=\"" + Number(origin.x() + cartouche.Bar.X * k) + "\" y=\""
        + Number(origin.y() + cartouche.Bar.Y * k) + "\" width=\"" + Number(cartouche.Bar.Width * k)
        + "\" height=\"" + Number(cartouche.Bar.Height * k) + "\" fill=\"#000\"/>\n";

    for (const CartoucheCell& cell : cartouche.Cells) {
        const QRectF box(origin.x() + cell.Box.X * k, origin.y() + cell.Box.Y * k, cell.Box.Width * k,
            cell.Box.Height * k);
        svg += GlyphSvgUse(cell.Glyph, box, QString(QChar(cell.Hint)));
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace nerumbo
