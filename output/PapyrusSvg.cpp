#include "PapyrusSvg.h"

#include "GlyphArt.h"
#include "PapyrusScene.h"
#include "Rules.h"
#include "SvgDocument.h"
#include "SvgImages.h"

#include <QHash>

#include <mutex>

namespace nerumbo {

namespace {

// A stock texture is encoded once for the whole program, at its own size,
// as JPEG. Measured on the papyrus texture (1280 × 768, 215 colours): a
// palette PNG is 709 KB, JPEG at quality 90 is 152 KB and differs from it
// by 1.1 grey levels on average, less than the texture's own grain.
SvgImage StockImage(const PapyrusBackground& background)
{
    static std::mutex lock;
    static QHash<QString, SvgImage> encoded;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = encoded.find(background.source());
    if (found == encoded.end()) {
        const Picture texture = background.picture();
        found = encoded.insert(background.source(), EncodeAsJpeg(texture.rendered(texture.size())));
    }
    return *found;
}

QByteArray BackgroundSvg(const PapyrusBackground& background, QSize client, int embeddedScale)
{
    const Picture picture = background.picture();
    if (picture.isNull())
        return {};
    if (picture.isVector())
        return "<g>\n" + VectorPictureSvg(picture, client) + "\n</g>\n";
    const SvgImage image = background.kind() == PapyrusBackground::Kind::Stock
        ? StockImage(background)
        : EmbeddedRaster(picture, client * embeddedScale);
    if (image.bytes.isEmpty())
        return {};
    return "<image width=\"" + SvgNumber(client.width()) + "\" height=\"" + SvgNumber(client.height())
        + "\" preserveAspectRatio=\"none\" xlink:href=\"data:" + image.mime + ";base64,"
        + image.bytes.toBase64() + "\"/>\n";
}

} // namespace

QByteArray PapyrusSvg(const PapyrusScene& scene, int embeddedScale)
{
    const QSize client = scene.client;
    QByteArray svg;
    // At 96 units to the inch the drawing's physical size is the client
    // area's size in CSS pixels, which is how browsers and editors size it.
    svg += SvgOpening(QSizeF(client.width() * MillimetresPerInch / SvgUnitsPerInch,
                          client.height() * MillimetresPerInch / SvgUnitsPerInch),
        QSizeF(client));
    if (!scene.title.isEmpty())
        svg += "<title>" + EscapedXml(scene.title).toUtf8() + "</title>\n";

    svg += SvgGlyphDefinitions(scene.cells);

    // Wherever the picture is hidden or transparent, the window's white shows.
    svg += "<rect width=\"" + SvgNumber(client.width()) + "\" height=\"" + SvgNumber(client.height())
        + "\" fill=\"#fff\"/>\n";
    if (scene.background.shown())
        svg += BackgroundSvg(scene.background, client, embeddedScale);

    if (!scene.rules.isEmpty()) {
        svg += "<g fill=\"#000\" stroke=\"#000\" stroke-width=\"1\">\n";
        for (const QRect& rule : scene.rules) {
            const qreal radius = RuleRadius(rule);
            svg += "<rect x=\"" + SvgNumber(rule.x() + 0.5) + "\" y=\"" + SvgNumber(rule.y() + 0.5)
                + "\" width=\"" + SvgNumber(rule.width() - 1) + "\" height=\"" + SvgNumber(rule.height() - 1)
                + "\" rx=\"" + SvgNumber(radius) + "\" ry=\"" + SvgNumber(radius) + "\"/>\n";
        }
        svg += "</g>\n";
    }

    for (const PlacedCell& cell : scene.cells)
        svg += GlyphSvgUse(cell.Glyph, QRectF(CellRect(cell)), QString(QChar(cell.Hint)));
    svg += "</svg>\n";
    return svg;
}

} // namespace nerumbo
