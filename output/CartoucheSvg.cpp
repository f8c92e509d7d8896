#include "CartoucheSvg.h"

#include "CartoucheExport.h"
#include "GlyphArt.h"
#include "SheetPainting.h"
#include "SvgDocument.h"
#include "Texts.h"

#include <QPainterPath>

namespace nerumbo {

namespace {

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
        data += SvgNumber(element.x) + ' ' + SvgNumber(element.y);
    }
    return data + 'Z';
}

} // namespace

QByteArray CartoucheSvg(const CartoucheLayout& cartouche, const QString& name)
{
    const qreal k = SvgUnitsPerInch / MillimetresPerInch;
    const qreal widthMm = cartouche.Width + 2 * CartoucheMarginMm;
    const qreal heightMm = cartouche.Height + 2 * CartoucheMarginMm;
    const QPointF origin(CartoucheMarginMm * k, CartoucheMarginMm * k);

    QByteArray svg;
    svg += SvgOpening(QSizeF(widthMm, heightMm), QSizeF(widthMm * k, heightMm * k));
    const QByteArray title = EscapedXml(name).toUtf8();
    svg += "<title>" + title + "</title>\n<desc>" + EscapedXml(Say(Text::CartoucheDescription, name)).toUtf8()
        + "</desc>\n";

    svg += SvgGlyphDefinitions(cartouche.Cells);

    // Bevelled joins, as the painter draws the ring in the PNG and the PDF.
    svg += "<path d=\"" + PathData(CartoucheRingPath(cartouche, origin, k))
        + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + SvgNumber(cartouche.RingStroke * k)
        + "\" stroke-linejoin=\"bevel\"/>\n";
    svg += "<rect x=\"" + SvgNumber(origin.x() + cartouche.Bar.X * k) + "\" y=\""
        + SvgNumber(origin.y() + cartouche.Bar.Y * k) + "\" width=\"" + SvgNumber(cartouche.Bar.Width * k)
        + "\" height=\"" + SvgNumber(cartouche.Bar.Height * k) + "\" fill=\"#000\"/>\n";

    for (const CartoucheCell& cell : cartouche.Cells) {
        const QRectF box(origin.x() + cell.Box.X * k, origin.y() + cell.Box.Y * k, cell.Box.Width * k,
            cell.Box.Height * k);
        svg += GlyphSvgUse(cell.Glyph, box, QString(QChar(cell.Hint)));
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace nerumbo
