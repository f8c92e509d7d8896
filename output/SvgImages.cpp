#include "SvgImages.h"

#include "Picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <unordered_map>

namespace nerumbo {

namespace {

constexpr int JpegQuality = 90;
constexpr int MaxPaletteColours = 256;

bool Opaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The opaque image with at most 256 colours as an indexed one; null when it has more.
QImage Paletted(const QImage& rgb)
{
    std::unordered_map<QRgb, int> index;
    QList<QRgb> palette;
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return {};
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            auto [at, added] = index.try_emplace(colour, int(palette.size()));
            if (added) {
                if (palette.size() == MaxPaletteColours)
                    return {};
                palette.append(colour);
            }
            out[x] = uchar(at->second);
        }
    }
    indexed.setColorTable(palette);
    return indexed;
}

QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

SvgImage EncodeForSvg(const QImage& image)
{
    if (image.isNull())
        return {};
    if (!Opaque(image))
        return {"image/png", Encoded(image.convertToFormat(QImage::Format_ARGB32), "png")};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (const QImage indexed = Paletted(rgb); !indexed.isNull())
        return {"image/png", Encoded(indexed, "png")};
    return EncodeAsJpeg(rgb);
}

SvgImage EncodeAsJpeg(const QImage& image)
{
    return {"image/jpeg", Encoded(image.convertToFormat(QImage::Format_RGB32), "jpeg", JpegQuality)};
}

SvgImage EmbeddedRaster(const Picture& picture, QSize drawnPixels)
{
    const QSize size = picture.size().boundedTo(drawnPixels);
    return EncodeForSvg(picture.rendered(size));
}

QByteArray VectorPictureSvg(const Picture& picture, QSize size)
{
    // Qt's own SVG writer turns the drawing into shapes; its body is taken
    // over as it is, without its header.
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(), size));
    QPainter painter(&generator);
    picture.paint(painter, QRectF(QPoint(), size));
    painter.end();
    const qsizetype defs = svg.indexOf("</defs>");
    const qsizetype end = svg.lastIndexOf("</svg>");
    if (defs < 0 || end < defs)
        return {};
    const qsizetype body = defs + qsizetype(sizeof("</defs>") - 1);
    return svg.mid(body, end - body).trimmed();
}

} // namespace nerumbo
