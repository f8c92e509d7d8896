#include "Bitmap.h"

#include <QBuffer>

namespace artgen {

namespace {

constexpr std::array<std::array<std::uint8_t, 3>, 16> Palette {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

void PutU16(QByteArray& out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

} // namespace

QByteArray EncodeBmp4(const GlyphBitmap& bitmap)
{
    // Each row is padded to a multiple of four bytes.
    constexpr std::uint32_t RowBytes = ((GlyphSize * 4 + 31) / 32) * 4;
    constexpr std::uint32_t PixelBytes = RowBytes * GlyphSize;
    constexpr std::uint32_t HeaderBytes = 14 + 40 + 4 * 16;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(HeaderBytes + PixelBytes));
    // BITMAPFILEHEADER
    out.append("BM", 2);
    PutU32(out, HeaderBytes + PixelBytes);
    PutU32(out, 0);
    PutU32(out, HeaderBytes);
    // BITMAPINFOHEADER
    PutU32(out, 40);
    PutU32(out, GlyphSize);
    PutU32(out, GlyphSize); // positive height: bottom-up rows
    PutU16(out, 1);
    PutU16(out, 4);
    PutU32(out, 0); // BI_RGB
    PutU32(out, PixelBytes);
    PutU32(out, 3780); // 96 dpi
    PutU32(out, 3780);
    PutU32(out, 16);
    PutU32(out, 0);
    for (const auto& rgb : Palette) {
        out.append(static_cast<char>(rgb[2]));
        out.append(static_cast<char>(rgb[1]));
        out.append(static_cast<char>(rgb[0]));
        out.append('\0');
    }
    for (int y = GlyphSize - 1; y >= 0; --y) {
        QByteArray row(static_cast<qsizetype>(RowBytes), '\0');
        for (int x = 0; x < GlyphSize; ++x) {
            const auto index = static_cast<std::uint8_t>(bitmap.at(x, y));
            auto& byte = row[x / 2];
            byte = static_cast<char>(static_cast<std::uint8_t>(byte) | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(row);
    }
    return out;
}

QByteArray EncodePng(const QImage& image)
{
    QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    rgba.setDotsPerMeterX(3780);
    rgba.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!rgba.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray EncodeRgb32(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    out.reserve(qsizetype(rgb.width()) * rgb.height() * 4);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb v = 0xFF000000u | line[x];
            for (int shift = 0; shift < 32; shift += 8)
                out.append(char((v >> shift) & 0xFF));
        }
    }
    return out;
}

} // namespace artgen
