#include "GlyphPictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QString>

#include <array>

namespace nerumbo {

namespace {

QPixmap LoadGlyph(GlyphId id)
{
    if (id == GlyphId::spazio)
        return {};
    const auto name = GlyphName(id);
    QImage image(
        QStringLiteral(":/glyphs/%1.bmp").arg(QString::fromLatin1(name.data(), qsizetype(name.size()))));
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
            pictures[i] = LoadGlyph(static_cast<GlyphId>(i));
    }
    std::array<QPixmap, GlyphCount> pictures;
};

} // namespace

const QPixmap& GlyphPicture(GlyphId id)
{
    static QPointer<GlyphStore> store;
    if (!store)
        store = new GlyphStore(QCoreApplication::instance());
    return store->pictures[static_cast<std::size_t>(id)];
}

} // namespace nerumbo
