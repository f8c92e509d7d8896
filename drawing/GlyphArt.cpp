/*
 * Loads, caches and draws the glyph artwork, and writes it out as SVG. Bitmaps and vector drawings
 * sit in one program-wide store, filled per glyph under a once flag, so any thread may ask first.
 * Pixmaps are kept apart in an object owned by the application and have no lock. Painting goes
 * through the vector drawing and falls back to the bitmap. For SVG, the definition and its uses
 * are tied together by the id from GlyphSvgId.
 */
#include "GlyphArt.h"

#include "ColumnLayout.h"
#include "GlyphDrawing.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>

#include <array>
#include <mutex>

namespace nerumbo {

namespace {

QString GlyphFile(GlyphId id, const char* pattern)
{
    const auto name = GlyphName(id);
    return QString::fromLatin1(pattern).arg(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

QImage LoadBitmap(GlyphId id)
{
    if (id == GlyphId::spazio)
        return {};
    QImage image(GlyphFile(id, ":/glyphs/%1.bmp"), "BMP");
    if (image.isNull())
        return {};
    // Drawn transparent: the colour of the bottom-left pixel is not painted.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Copied out before the loop, because the loop clears this very pixel too.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // Every pixel is opaque or clear: premultiplied is the same pixels, and
    // the painter's own format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray ReadVector(GlyphId id)
{
    if (id == GlyphId::spazio)
        return {};
    QFile file(GlyphFile(id, ":/glyphs/vector/%1.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Read once each, whichever thread asks first; never changed afterwards.
struct Artwork {
    // A glyph's numeric value is its index in each of these arrays, so it must stay below
    // GlyphCount.
    std::array<std::once_flag, GlyphCount> bitmapRead;
    std::array<QImage, GlyphCount> bitmaps;
    std::array<std::once_flag, GlyphCount> vectorRead;
    std::array<QByteArray, GlyphCount> sources;
    std::array<GlyphDrawing, GlyphCount> vectors;

    void readVector(GlyphId id)
    {
        const auto i = static_cast<std::size_t>(id);
        // A failed read counts as done: the source stays empty and the drawing null, and the file
        // is not tried again. The drawing is parsed from the kept bytes, which GlyphSvgDefinition
        // later copies from.
        std::call_once(vectorRead[i], [&] {
            sources[i] = ReadVector(id);
            vectors[i] = GlyphDrawing(sources[i]);
        });
    }
};

Artwork& Art()
{
    static Artwork art;
    return art;
}

// Pixmaps must not outlive the application object, so their store belongs to it.
class PixmapStore : public QObject {
public:
    explicit PixmapStore(QObject* parent)
        : QObject(parent)
    {
    }

    std::array<QPixmap, GlyphCount> bitmaps;
    // Tells a pixmap that came out null, as for spazio, from one not made yet, so the conversion
    // is not repeated.
    std::array<bool, GlyphCount> made {};
    // One slot per glyph, holding the last ratio asked for; another ratio replaces it.
    std::array<QPixmap, GlyphCount> scaled;
};

PixmapStore& Pixmaps()
{
    // The pointer turns null when the application deletes the store, so a later call makes a new
    // one instead of using a dead object.
    static QPointer<PixmapStore> store;
    if (!store)
        store = new PixmapStore(QCoreApplication::instance());
    return *store;
}

} // namespace

const QImage& GlyphBitmap(GlyphId id)
{
    Artwork& art = Art();
    const auto i = static_cast<std::size_t>(id);
    std::call_once(art.bitmapRead[i], [&] { art.bitmaps[i] = LoadBitmap(id); });
    return art.bitmaps[i];
}

const QPixmap& GlyphPicture(GlyphId id)
{
    PixmapStore& store = Pixmaps();
    const auto i = static_cast<std::size_t>(id);
    if (!store.made[i]) {
        store.made[i] = true;
        store.bitmaps[i] = QPixmap::fromImage(GlyphBitmap(id));
    }
    return store.bitmaps[i];
}

const GlyphDrawing& GlyphVector(GlyphId id)
{
    Artwork& art = Art();
    art.readVector(id);
    return art.vectors[static_cast<std::size_t>(id)];
}

void PaintGlyph(QPainter& painter, GlyphId id, const QRectF& target)
{
    const GlyphDrawing& drawing = GlyphVector(id);
    if (!drawing.isNull()) {
        drawing.paint(painter, target);
        return;
    }
    // A drawing that cannot be read: its bitmap, rather than nothing.
    const QImage& bitmap = GlyphBitmap(id);
    // Null for spazio, which therefore paints nothing.
    if (!bitmap.isNull())
        painter.drawImage(target, bitmap, QRectF(bitmap.rect()));
}

QImage GlyphImage(GlyphId id, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, and the glyph covers only part of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintGlyph(painter, id, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

const QPixmap& ScaledGlyphPicture(GlyphId id, qreal devicePixelRatio)
{
    QPixmap& pixmap = Pixmaps().scaled[static_cast<std::size_t>(id)];
    if (pixmap.isNull() || !qFuzzyCompare(pixmap.devicePixelRatio(), devicePixelRatio)) {
        // At a ratio of 1.5 a 40 × 40 cell gets a pixmap of 60 × 60 pixels.
        pixmap = QPixmap::fromImage(GlyphImage(id, (QSizeF(CellSize, CellSize) * devicePixelRatio).toSize()));
        // Makes the pixmap measure a cell in logical units again, and is also what the next call
        // compares to see whether the slot still fits.
        pixmap.setDevicePixelRatio(devicePixelRatio);
    }
    return pixmap;
}

QString GlyphSvgId(GlyphId id)
{
    const auto name = GlyphName(id);
    return QStringLiteral("g-") + QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QByteArray GlyphSvgDefinition(GlyphId id)
{
    Artwork& art = Art();
    art.readVector(id);
    const auto i = static_cast<std::size_t>(id);
    if (art.vectors[i].isNull())
        return {};
    // The artwork's own paths, as they are written in its file.
    const QByteArray& source = art.sources[i];
    const qsizetype open = source.indexOf("<svg");
    const qsizetype body = open < 0 ? -1 : source.indexOf('>', open);
    const qsizetype close = source.lastIndexOf("</svg>");
    // A missing closing tag gives close = -1, which is below any valid body and so is refused here
    // as well.
    if (body < 0 || close < body)
        return {};
    // The slice lies between the two tags: in <svg>X</svg> body is 4 and close is 6, so mid(5, 1)
    // takes the X.
    return "<g id=\"" + GlyphSvgId(id).toLatin1() + "\">\n" + source.mid(body + 1, close - body - 1).trimmed()
        + "\n</g>\n";
}

QByteArray GlyphSvgUse(GlyphId id, const QRectF& target, const QString& title)
{
    if (GlyphVector(id).isNull())
        return {};
    const QRectF box = GlyphVector(id).viewBox();
    QByteArray use = "<use xlink:href=\"#" + GlyphSvgId(id).toLatin1() + '"';
    // At equal size a shift is enough; otherwise the drawing has to be scaled as well.
    if (target.size() == box.size()) {
        use += " x=\"" + QByteArray::number(target.x() - box.x()) + "\" y=\""
            + QByteArray::number(target.y() - box.y()) + '"';
    } else {
        // The matrix scales about the origin, so the shift must take off the scaled corner of the
        // view box. For a box starting at 4, scaled by 0.5 and drawn at 80, it is 80 - 4 * 0.5 =
        // 78, and 4 lands on 2 + 78 = 80.
        const qreal sx = target.width() / box.width();
        const qreal sy = target.height() / box.height();
        use += " transform=\"matrix(" + QByteArray::number(sx) + " 0 0 " + QByteArray::number(sy) + ' '
            + QByteArray::number(target.x() - box.x() * sx) + ' '
            + QByteArray::number(target.y() - box.y() * sy) + ")\"";
    }
    if (title.isEmpty())
        return use + "/>\n";
    return use + "><title>" + EscapedXml(title).toUtf8() + "</title></use>\n";
}

QString EscapedXml(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the & of a reference just written is not escaped again.
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        case u'"': escaped += QLatin1String("&quot;"); break;
        case u'\'': escaped += QLatin1String("&apos;"); break;
        default: escaped += ch;
        }
    }
    return escaped;
}

} // namespace nerumbo
