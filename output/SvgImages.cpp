#include "SvgImages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSet>

namespace nerumbo {

namespace {

constexpr int JpegQuality = 90;

bool IsPhoto(const QImage& image)
{
    if (image.hasAlphaChannel()) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() > 256)
                return true;
        }
    }
    return false;
}

// The picture as JPEG when it is a photo and that is smaller; empty otherwise.
QByteArray AsJpeg(const QByteArray& png)
{
    const QImage image = QImage::fromData(png, "png");
    if (image.isNull() || !IsPhoto(image))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)) || jpeg.size() >= png.size())
        return {};
    return jpeg;
}

} // namespace

QByteArray CompactSvgImages(const QByteArray& svg)
{
    static const QByteArray pngStart("data:image/png;base64,");
    static const QByteArray jpegStart("data:image/jpeg;base64,");
    QByteArray out;
    out.reserve(svg.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = svg.indexOf(pngStart, from);
        const qsizetype data = start + pngStart.size();
        const qsizetype end = start < 0 ? -1 : svg.indexOf('"', data);
        if (end < 0)
            break;
        const QByteArray png = QByteArray::fromBase64(svg.mid(data, end - data));
        const QByteArray jpeg = AsJpeg(png);
        if (jpeg.isEmpty()) {
            out.append(svg.mid(from, end - from));
        } else {
            out.append(svg.mid(from, start - from));
            out.append(jpegStart);
            out.append(jpeg.toBase64());
        }
        from = end;
    }
    out.append(svg.mid(from));
    return out;
}

} // namespace nerumbo
