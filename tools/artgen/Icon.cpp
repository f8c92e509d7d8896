#include "Icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cstddef>
#include <string>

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

/// At 16 and 32 pixels the drawing's lines melt together, so those sizes
/// are set by hand on the pixel grid: the written sheet with its turned-up
/// corner, a line of water, a reed leaf, a loaf (and at 32 a ring and two
/// strokes), and the brush lying across it with its tip wet with ink.
constexpr const char* Small16[16] = {
    ".oooooooooooo.dd",
    ".ossssssssssodwd",
    ".ossksksksssdwd.",
    ".oskskskssssdwd.",
    ".osssssssssdwd..",
    ".osskssssssdwd..",
    ".oskksskssdwd...",
    ".oskksksksdwd...",
    ".oskkssksdgdo...",
    ".oskksssskkso...",
    ".oskkssskksso...",
    ".osssssskssso...",
    ".osskksksssso...",
    ".oskkkksssooo...",
    ".ossssssssoo....",
    ".oooooooooo.....",
};

constexpr const char* Small32[32] = {
    "................................",
    "..ooooooooooooooooooooooo...ddd.",
    "..ossssssssssssssssssssso..dwwd.",
    "..ossssssssssssssssssssso..dwwd.",
    "..ossssksssksssksssssssso.dwwwd.",
    "..ossskskskskskskssssssso.dwwd..",
    "..osskssskssskssskssssssodwwd...",
    "..osssssssssssssssssssssdwwwd...",
    "..osssskksssssssskkkssssdwwd....",
    "..ossskssksssssskssskssdwwwd....",
    "..osssksskssssssksssksdwwwd.....",
    "..osssksskssssssksssksdwwd......",
    "..osssksskssssssskkksdwwwd......",
    "..ossskssksssssssssssdwwd.......",
    "..ossskssksssskkkkksdwwwd.......",
    "..osskssskssssssssssdwwdo.......",
    "..ossskssksssskkkksdggdso.......",
    "..ossskssksssssssskkggdso.......",
    "..osssksskssssssssskkdsso.......",
    "..ossskkkkssssssskkkkssso.......",
    "..osssssssssssssskkkkssso.......",
    "..ossssssssssssskkkksssso.......",
    "..ossssssssssssskkkssssso.......",
    "..osssskkkkssssskkkssssso.......",
    "..osssksssskssskkksssssso.......",
    "..osskssssssksskkssoooooo.......",
    "..ossksssssskssksssofffo........",
    "..osskkkkkkkkskksssoffo.........",
    "..ossssssssssskssssofo..........",
    "..ossssssssssssssssoo...........",
    "..oooooooooooooooooo............",
    "................................",
};

template <std::size_t N> constexpr bool IsSquare(const char* const (&rows)[N])
{
    for (const char* row : rows)
        if (std::char_traits<char>::length(row) != N)
            return false;
    return true;
}
static_assert(IsSquare(Small16) && IsSquare(Small32));

QImage PixelIcon(const char* const* rows, int size)
{
    const auto colour = [](char c) -> QRgb {
        switch (c) {
        case 'o': return qRgba(0x6b, 0x4a, 0x1f, 255); // sheet edge
        case 's': return qRgba(0xf6, 0xe4, 0xb8, 255); // sheet
        case 'f': return qRgba(0xd4, 0xae, 0x68, 255); // turned-up corner
        case 'k': return qRgba(0x1e, 0x14, 0x0a, 255); // ink, and the wet brush tip
        case 'd': return qRgba(0x4a, 0x2e, 0x10, 255); // brush outline
        case 'w': return qRgba(0xd8, 0x9c, 0x50, 255); // brush handle
        case 'g': return qRgba(0xa8, 0xa3, 0x9a, 255); // brush ferrule
        default: return qRgba(0, 0, 0, 0);
        }
    };
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, colour(rows[y][x]));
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
        return PixelIcon(Small16, 16);
    if (size == 32)
        return PixelIcon(Small32, 32);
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
