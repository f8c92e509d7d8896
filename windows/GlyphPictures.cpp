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
class GlyphStore : public QObject {
public:
    explicit GlyphStore(QObject* parent)
        : QObject(parent)
    {
        for (std::size_t i = 0; i < GlyphCount; ++i)
            bitmaps[i] = LoadGlyph(static_cast<GlyphId>(i));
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
                painter.drawPixmap(image.rect(), bitmaps[static_cast<std::size_t>(id)]);
            painter.end();
            pixmap = QPixmap::fromImage(std::move(image));
            pixmap.setDevicePixelRatio(dpr);
        }
        return pixmap;
    }

    std::array<QPixmap, GlyphCount> bitmaps;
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
    return Store().bitmaps[static_cast<std::size_t>(id)];
}

void DrawGlyph(QPainter& painter, GlyphId id, const QRectF& target, qreal devicePixelRatio)
{
    if (id == GlyphId::spazio)
        return;
    GlyphStore& store = Store();
    const QPixmap& bitmap = store.bitmaps[static_cast<std::size_t>(id)];
    if (PaintsAtScreenScale(painter, devicePixelRatio)) {
        if (qFuzzyCompare(devicePixelRatio, 1.0) && QSizeF(bitmap.size()) == target.size()) {
            painter.drawPixmap(target.topLeft(), bitmap);
            return;
        }
        const QPixmap& scaled = store.scaled(id, devicePixelRatio);
        painter.drawPixmap(target, scaled, QRectF(scaled.rect()));
        return;
    }
    // A picture of its own at another scale (saving, copying): as on a dense
    // screen, each glyph is drawn from its vectors once at that scale.
    if (const qreal scale = RasterScale(painter); scale > 0) {
        const QPixmap& scaled = store.scaled(id, scale);
        painter.drawPixmap(target, scaled, QRectF(scaled.rect()));
        return;
    }
    // Printing, recording or any other transformation: the drawing itself.
    if (QSvgRenderer* renderer = store.vector(id)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, target);
        painter.restore();
        return;
    }
    painter.drawPixmap(target, bitmap, QRectF(bitmap.rect()));
}

} // namespace nerumbo
