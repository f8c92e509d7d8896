/*
 * Paints a papyrus scene in layers, background or white first, then rules, then glyphs, so a later
 * layer covers an earlier one. The target decides the means: ready-made pixels at the right scale
 * where it has pixels, the picture and the vector drawings themselves where it has none.
 * PapyrusImage runs the same painting into an image of its own.
 */
#include "PaintPapyrus.h"

#include "GlyphArt.h"
#include "Rules.h"

#include <QPainter>

#include <array>

namespace nerumbo {

namespace {

constexpr qreal ScreenDpi = 96;
constexpr qreal MetresPerInch = 0.0254;

} // namespace

void PaintPapyrus(QPainter& painter, const PapyrusScene& scene, const PaintTarget& target)
{
    const QRect client(QPoint(), scene.client);
    painter.save();
    // Intersecting narrows a clip the caller has already set instead of replacing it.
    painter.setClipRect(client, Qt::IntersectClip);
    if (scene.background.shown())
        PaintBackground(painter, scene.background, client, target);
    else
        painter.fillRect(client, Qt::white);
    PaintRules(painter, scene.rules, target);
    PaintGlyphs(painter, scene.cells, client, target);
    painter.restore();
}

void PaintBackground(
    QPainter& painter, const PapyrusBackground& background, const QRect& area, const PaintTarget& target)
{
    if (target.pixels()) {
        // The picture is stretched over the whole of area, so area must be the full background and
        // not just a part to repaint. At scale 2 an area of 540 × 361 asks for 1080 × 722 pixels.
        const QImage pixels = BackgroundPixels(background, (QSizeF(area.size()) * target.scale()).toSize());
        painter.drawImage(QRectF(area), pixels, QRectF(pixels.rect()));
        return;
    }
    painter.fillRect(area, Qt::white);
    background.picture().paint(painter, QRectF(area));
}

void PaintGlyphs(
    QPainter& painter, const std::vector<PlacedCell>& cells, const QRect& dirty, const PaintTarget& target)
{
    const bool bitmaps = target.pixels() && qFuzzyCompare(target.scale(), 1.0);
    const bool screen = target.kind() == PaintTarget::Kind::Screen;
    // On a raster of its own, each glyph is drawn at the scale once, for this paint.
    std::array<QImage, GlyphCount> scaled;
    for (const PlacedCell& cell : cells) {
        const QRect rect = CellRect(cell);
        if (cell.Glyph == GlyphId::spazio || !rect.intersects(dirty))
            continue;
        if (bitmaps) {
            // Pixmaps belong to the window's thread, so a raster, which may be painted on another,
            // takes the QImage.
            if (screen)
                painter.drawPixmap(rect.topLeft(), GlyphPicture(cell.Glyph));
            else
                painter.drawImage(rect.topLeft(), GlyphBitmap(cell.Glyph));
        } else if (screen) {
            const QPixmap& glyph = ScaledGlyphPicture(cell.Glyph, target.scale());
            painter.drawPixmap(QRectF(rect), glyph, QRectF(glyph.rect()));
        } else if (target.pixels()) {
            QImage& glyph = scaled[static_cast<std::size_t>(cell.Glyph)];
            // Sized from the first cell that shows the glyph; later cells reuse it.
            if (glyph.isNull())
                glyph = GlyphImage(cell.Glyph, (QSizeF(rect.size()) * target.scale()).toSize());
            painter.drawImage(QRectF(rect), glyph, QRectF(glyph.rect()));
        } else {
            PaintGlyph(painter, cell.Glyph, QRectF(rect));
        }
    }
}

QImage PapyrusImage(const PapyrusScene& scene, qreal scale)
{
    QImage image((QSizeF(scene.client) * scale).toSize(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Set before the painter is opened, so that the scene's own units span the scaled pixels.
    image.setDevicePixelRatio(scale);
    // At scale 1 this is 96 / 0.0254, rounded to 3780; at scale 2 it is 7559, so the printed size
    // stays the same.
    const int dotsPerMetre = qRound(ScreenDpi * scale / MetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    PaintPapyrus(painter, scene, PaintTarget::Raster(scale));
    painter.end();
    return image;
}

} // namespace nerumbo
