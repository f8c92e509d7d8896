#include "GlyphPictures.h"

#include "ColumnLayout.h"
#include "PaintTarget.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QSvgRenderer>

#include <array>
#include <memory>

namespace nerumbo {

namespace {

QString GlyphFile(GlyphId id, const char* pattern)
{
    const auto name = GlyphName(id);
    return QString::fromLatin1(pattern).arg(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

QPixmap LoadGlyph(GlyphId id)
{
    if (id == GlyphId::spazio)
        return {};
    QImage image(GlyphFile(id, ":/glyphs/%1.bmp"), "BMP");
    if (image.isNull())
        return {};
    // Drawn transparent: the colour of the bottom-left pixel is not painted.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

// Pixmaps must not outlive the application object, so the store belongs to it.
// Each bitmap is read when a glyph is first drawn, not all at start-up.
class GlyphStore : public QObject {
public:
    explicit GlyphStore(QObject* parent)
        : QObject(parent)
    {
    }

    const QPixmap& bitmap(GlyphId id)
    {
        const auto i = static_cast<std::size_t>(id);
        if (!loaded[i]) {
            loaded[i] = true;
            bitmaps[i] = LoadGlyph(id);
        }
        return bitmaps[i];
    }

    // The vector drawings are read only when a scale other than 1 asks for them.
    QSvgRenderer* vector(GlyphId id)
    {
        auto& renderer = vectors[static_cast<std::size_t>(id)];
        if (!renderer && id != GlyphId::spazio) {
            renderer = std::make_unique<QSvgRenderer>(GlyphFile(id, ":/glyphs/vector/%1.svg"));
            renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        }
        return renderer && renderer->isValid() ? renderer.get() : nullptr;
    }

    // A dense screen draws the same glyph hundreds of times: render each once
    // at the screen's scale.
    const QPixmap& scaled(GlyphId id, qreal dpr)
    {
        QPixmap& pixmap = scaledCopies[static_cast<std::size_t>(id)];
        if (pixmap.isNull() || !qFuzzyCompare(pixmap.devicePixelRatio(), dpr)) {
            const QSize size = (QSizeF(CellSize, CellSize) * dpr).toSize();
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (QSvgRenderer* renderer = vector(id))
                renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
            else
                painter.drawPixmap(image.rect(), bitmap(id));
            painter.end();
            pixmap = QPixmap::fromImage(std::move(image));
            pixmap.setDevicePixelRatio(dpr);
        }
        return pixmap;
    }

    std::array<QPixmap, GlyphCount> bitmaps;
    std::array<bool, GlyphCount> loaded {};
    std::array<std::unique_ptr<QSvgRenderer>, GlyphCount> vectors;
    std::array<QPixmap, GlyphCount> scaledCopies;
};

GlyphStore& Store()
{
    static QPointer<GlyphStore> store;
    if (!store)
        store = new GlyphStore(QCoreApplication::instance());
    return *store;
}

} // namespace

const QPixmap& GlyphPicture(GlyphId id)
{
    return Store().bitmap(id);
}

void DrawGlyphs(
    QPainter& painter, const std::vector<PlacedCell>& cells, const QRect& dirty, qreal devicePixelRatio)
{
    // Where the glyphs come from depends on the target alone: decided once, not per cell.
    const bool screen = PaintsAtScreenScale(painter, devicePixelRatio);
    const bool bitmaps = screen && qFuzzyCompare(devicePixelRatio, 1.0);
    // A dense screen, or a picture of its own at another scale (saving,
    // copying): each glyph drawn from its vectors once at that scale.
    const qreal scale = bitmaps ? 1.0 : screen ? devicePixelRatio : RasterScale(painter);
    if (!bitmaps && scale <= 0) {
        // Printing, recording or any other transformation: the drawings themselves.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
    }
    // The store is reached only when a cell is drawn: an empty papyrus, as
    // at start-up, reads no glyph at all.
    GlyphStore* store = nullptr;
    for (const PlacedCell& cell : cells) {
        const QRect target = CellRect(cell);
        if (cell.Glyph == GlyphId::spazio || !target.intersects(dirty))
            continue;
        if (!store)
            store = &Store();
        const QPixmap& bitmap = store->bitmap(cell.Glyph);
        if (bitmaps && bitmap.size() == target.size()) {
            painter.drawPixmap(target.topLeft(), bitmap);
        } else if (scale > 0 && !bitmaps) {
            const QPixmap& scaled = store->scaled(cell.Glyph, scale);
            painter.drawPixmap(QRectF(target), scaled, QRectF(scaled.rect()));
        } else if (QSvgRenderer* renderer = bitmaps ? nullptr : store->vector(cell.Glyph)) {
            renderer->render(&painter, QRectF(target));
        } else {
            painter.drawPixmap(QRectF(target), bitmap, QRectF(bitmap.rect()));
        }
    }
    if (!bitmaps && scale <= 0)
        painter.restore();
}

QRect CellRect(const PlacedCell& cell)
{
    return {cell.Position.Left, cell.Position.Top, CellSize, CellSize};
}

} // namespace nerumbo
