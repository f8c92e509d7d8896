#include "Icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace artgen {

namespace {

void PutU16(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(QByteArray& out, qsizetype v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

/// BITMAPINFOHEADER, BGRA rows bottom-up, then the 1-bit AND mask (set where
/// fully transparent) for programs that ignore the alpha channel.
QByteArray IcoBitmap(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int maskRow = ((w + 31) / 32) * 4;
    QByteArray out;
    PutU32(out, 40);
    PutU32(out, w);
    PutU32(out, 2 * h); // colour rows plus mask rows
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);
    PutU32(out, w * h * 4 + maskRow * h);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = static_cast<char>(static_cast<unsigned char>(row[x / 8]) | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

/// At 16 pixels the drawing's lines melt together, so the small icon is set
/// by hand on the pixel grid: the papyrus and the eye of Horus, with a few
/// half-tone pixels where a line bends.
QImage SmallIcon()
{
    static constexpr const char* Rows[16] = {
        ".oooooooooooooo.",
        "osssssssssssssso",
        "osshkkkkkkkkhsso",
        "ohksssssssssskho",
        "osssssssssssssso",
        "osssshkkkkhsssso",
        "osshkshkkhskhsso",
        "ohkssskkkksskkho",
        "osshkkkkkkkhssso",
        "osssssksskssssso",
        "osssssksssksssso",
        "osssssksssskshko",
        "osssskssssskssko",
        "osssshsssssskkso",
        "osssssssssssssso",
        ".oooooooooooooo.",
    };
    const auto colour = [](char c) -> QRgb {
        switch (c) {
        case 'o': return qRgba(0x6b, 0x4a, 0x1f, 255); // papyrus edge
        case 's': return qRgba(0xf8, 0xe8, 0xbf, 255); // papyrus
        case 'k': return qRgba(0x1e, 0x14, 0x0a, 255); // ink
        case 'h': return qRgba(0x8b, 0x7e, 0x65, 255); // ink half over papyrus
        default: return qRgba(0, 0, 0, 0);
        }
    };
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, colour(Rows[y][x]));
    return image;
}

} // namespace

QByteArray IconSvg()
{
    QFile file(QStringLiteral(":/icons/nerumbo.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage RenderIcon(const QByteArray& svg, int size)
{
    if (size == 16)
        return SmallIcon();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray EncodeIco(const QList<QImage>& images)
{
    QList<QByteArray> entries;
    for (const QImage& image : images)
        entries.append(IcoBitmap(image));

    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1); // icon, not cursor
    PutU16(out, static_cast<int>(images.size()));
    qsizetype offset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A size of 256 is stored as 0.
        out.append(static_cast<char>(images[i].width() & 0xFF));
        out.append(static_cast<char>(images[i].height() & 0xFF));
        out.append('\0'); // no palette
        out.append('\0');
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, entries[i].size());
        PutU32(out, offset);
        offset += entries[i].size();
    }
    for (const QByteArray& entry : entries)
        out.append(entry);
    return out;
}

} // namespace artgen
