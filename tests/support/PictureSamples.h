#pragma once

// Small picture files of every type the picture layer reads, built byte by
// byte or with Qt's writers: the tests' fixtures and the fuzzers' seeds.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFloat16>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace nerumbo::samples {

/// The four colours of the sample pictures, one per quadrant: red at the top
/// left, green at the top right, blue at the bottom left, yellow at the bottom right.
inline const std::array<QRgb, 4>& QuadrantColors()
{
    static const std::array<QRgb, 4> colors {
        qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    return colors;
}

inline int Quadrant(QSize size, int x, int y)
{
    return (y >= size.height() / 2 ? 2 : 0) + (x >= size.width() / 2 ? 1 : 0);
}

inline QImage Pattern(QSize size = QSize(6, 4))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, QuadrantColors()[Quadrant(size, x, y)]);
    return image;
}

inline QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

class Bytes {
public:
    Bytes& u8(int v)
    {
        m_data.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes& be32(std::uint32_t v) { return u8(int(v >> 24)).u8(int(v >> 16)).u8(int(v >> 8)).u8(int(v)); }
    Bytes& raw(const QByteArray& bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    Bytes& zeros(int count)
    {
        m_data.append(QByteArray(count, '\0'));
        return *this;
    }
    qsizetype size() const { return m_data.size(); }
    void putU32(qsizetype at, std::uint32_t v) { qToLittleEndian<std::uint32_t>(v, m_data.data() + at); }
    void putU16(qsizetype at, std::uint16_t v) { qToLittleEndian<std::uint16_t>(v, m_data.data() + at); }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// ---- BMP ------------------------------------------------------------------

struct BmpShape {
    int headerSize = 40; // 12, 40, 64, 108, 124
    int bitCount = 24;
    int compression = 0; // 0 RGB, 1 RLE8, 2 RLE4, 3 bitfields, 4 RLE24 (OS/2)
    bool topDown = false;
};

/// The colour a pixel of Bmp(shape) decodes to: 1-bit pictures have two colours only.
inline QRgb BmpColor(const BmpShape& shape, QSize size, int x, int y)
{
    const int q = Quadrant(size, x, y);
    return QuadrantColors()[shape.bitCount == 1 ? q & 1 : q];
}

inline QByteArray Bmp(const BmpShape& shape, QSize size = QSize(6, 4))
{
    const int w = size.width();
    const int h = size.height();
    const bool indexed = shape.bitCount <= 8;
    // The core header has no colour count: its table always has 2^bits entries.
    const int colors = shape.headerSize == 12 ? (1 << shape.bitCount) : shape.bitCount == 1 ? 2 : 4;
    const bool masksAfterHeader = shape.compression == 3 && shape.headerSize < 108;

    // Pixel data, rows in file order.
    Bytes pixels;
    for (int row = 0; row < h; ++row) {
        const int y = shape.topDown ? row : h - 1 - row;
        if (shape.compression == 4) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = QuadrantColors()[Quadrant(size, x, y)];
                pixels.u8(1).u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
            }
            pixels.u8(0).u8(0);
            continue;
        }
        if (shape.compression == 1 || shape.compression == 2) {
            for (int x = 0; x < w; ++x) {
                const int index = Quadrant(size, x, y);
                pixels.u8(1).u8(shape.compression == 2 ? (index << 4) : index);
            }
            pixels.u8(0).u8(0);
            continue;
        }
        Bytes line;
        int bitBuffer = 0;
        int bits = 0;
        for (int x = 0; x < w; ++x) {
            const int q = Quadrant(size, x, y);
            const QRgb c = QuadrantColors()[q];
            if (indexed) {
                const int index = shape.bitCount == 1 ? (q & 1) : q;
                bitBuffer = (bitBuffer << shape.bitCount) | index;
                bits += shape.bitCount;
                if (bits == 8) {
                    line.u8(bitBuffer);
                    bitBuffer = 0;
                    bits = 0;
                }
            } else if (shape.bitCount == 16) {
                if (shape.compression == 3) // 5-6-5
                    line.u16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
                else // 5-5-5
                    line.u16(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
            } else {
                line.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
                if (shape.bitCount == 32)
                    line.u8(0xFF);
            }
        }
        if (bits > 0)
            line.u8(bitBuffer << (8 - bits));
        while (line.size() % 4 != 0)
            line.u8(0);
        pixels.raw(line.data());
    }
    if (shape.compression == 1 || shape.compression == 2 || shape.compression == 4)
        pixels.u8(0).u8(1);

    Bytes file;
    file.u8('B').u8('M').u32(0).u16(0).u16(0).u32(0);
    if (shape.headerSize == 12) {
        file.u32(12).u16(w).u16(h).u16(1).u16(shape.bitCount);
    } else {
        file.u32(shape.headerSize).u32(w).u32(shape.topDown ? -h : h).u16(1).u16(shape.bitCount);
        file.u32(shape.compression).u32(std::uint32_t(pixels.size())).u32(2835).u32(2835);
        file.u32(indexed ? colors : 0).u32(0);
        if (shape.headerSize >= 108) {
            if (shape.compression == 3 && shape.bitCount == 16)
                file.u32(0xF800).u32(0x07E0).u32(0x001F).u32(0);
            else if (shape.compression == 3)
                file.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
            else
                file.zeros(16);
            file.u32(0x73524742).zeros(36).zeros(12);
            if (shape.headerSize == 124)
                file.zeros(16);
        } else if (shape.headerSize == 64) {
            file.zeros(24);
        }
    }
    if (masksAfterHeader) {
        if (shape.bitCount == 16)
            file.u32(0xF800).u32(0x07E0).u32(0x001F);
        else
            file.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF);
    }
    if (indexed) {
        for (int i = 0; i < colors; ++i) {
            const QRgb c = i < 4 ? QuadrantColors()[i] : qRgb(0, 0, 0);
            file.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
            if (shape.headerSize != 12)
                file.u8(0);
        }
    }
    const auto offBits = std::uint32_t(file.size());
    file.raw(pixels.data());
    file.putU32(2, std::uint32_t(file.size()));
    file.putU32(10, offBits);
    return file.data();
}

// ---- GIF ------------------------------------------------------------------

/// LZW with a clear code before every second pixel, so that every code stays 3 bits wide.
inline QByteArray GifPixels(QSize size)
{
    QByteArray packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    const auto put = [&](int code) {
        buffer |= std::uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(char(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    };
    int count = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (count++ % 2 == 0)
                put(4); // clear
            put(Quadrant(size, x, y));
        }
    }
    put(5); // end of information
    if (bits > 0)
        packed.append(char(buffer & 0xFF));
    return packed;
}

inline QByteArray Gif(QSize size = QSize(6, 4), QSize screen = QSize())
{
    if (!screen.isValid())
        screen = size;
    Bytes file;
    file.raw("GIF89a").u16(screen.width()).u16(screen.height()).u8(0x81).u8(0).u8(0);
    for (QRgb c : QuadrantColors())
        file.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
    file.u8(0x2C).u16(0).u16(0).u16(size.width()).u16(size.height()).u8(0);
    file.u8(2); // LZW minimum code size
    const QByteArray data = GifPixels(size);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        file.u8(int(block.size())).raw(block);
    }
    file.u8(0).u8(0x3B);
    return file.data();
}

// ---- TIFF -----------------------------------------------------------------

/// Uncompressed RGB, the directory before the pixels, one strip.
inline QByteArray Tiff(QSize size = QSize(6, 4), QSize declared = QSize())
{
    if (!declared.isValid())
        declared = size;
    const int entries = 10;
    const int directory = 8;
    const int bitsAt = directory + 2 + entries * 12 + 4;
    const int pixelsAt = bitsAt + 6;
    const int stripBytes = size.width() * size.height() * 3;
    Bytes file;
    file.u8('I').u8('I').u16(42).u32(directory);
    file.u16(entries);
    const auto entry = [&file](int tag, int type, std::uint32_t count, std::uint32_t value) {
        file.u16(tag).u16(type).u32(count);
        if (type == 3 && count == 1)
            file.u16(int(value)).u16(0);
        else
            file.u32(value);
    };
    entry(256, 4, 1, std::uint32_t(declared.width()));
    entry(257, 4, 1, std::uint32_t(declared.height()));
    entry(258, 3, 3, std::uint32_t(bitsAt));
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, std::uint32_t(pixelsAt));
    entry(277, 3, 1, 3);
    entry(278, 4, 1, std::uint32_t(declared.height()));
    entry(279, 4, 1, std::uint32_t(stripBytes));
    entry(284, 3, 1, 1);
    file.u32(0);
    file.u16(8).u16(8).u16(8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = QuadrantColors()[Quadrant(size, x, y)];
            file.u8(qRed(c)).u8(qGreen(c)).u8(qBlue(c));
        }
    return file.data();
}

// ---- ICO ------------------------------------------------------------------

/// An icon holding the pattern at each of the given square sizes, as 32-bit DIBs.
inline QByteArray Ico(const QList<int>& sizes, int declaredHeight = 0)
{
    QList<QByteArray> images;
    for (int side : sizes) {
        const QSize size(side, side);
        Bytes dib;
        dib.u32(40).u32(side).u32(declaredHeight ? declaredHeight : 2 * side).u16(1).u16(32);
        dib.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
        for (int y = side - 1; y >= 0; --y)
            for (int x = 0; x < side; ++x) {
                const QRgb c = QuadrantColors()[Quadrant(size, x, y)];
                dib.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0xFF);
            }
        const int maskRow = (side + 31) / 32 * 4;
        dib.zeros(maskRow * side);
        images.append(dib.data());
    }
    Bytes file;
    file.u16(0).u16(1).u16(int(sizes.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        file.u8(sizes[i] >= 256 ? 0 : sizes[i]).u8(sizes[i] >= 256 ? 0 : sizes[i]).u8(0).u8(0);
        file.u16(1).u16(32).u32(std::uint32_t(images[i].size())).u32(offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const QByteArray& image : images)
        file.raw(image);
    return file.data();
}

/// An icon whose one entry is the given image data (a DIB or a PNG) for a square of the given side.
inline QByteArray IcoOf(const QByteArray& image, int side)
{
    Bytes file;
    file.u16(0).u16(1).u16(1);
    file.u8(side >= 256 ? 0 : side).u8(side >= 256 ? 0 : side).u8(0).u8(0);
    file.u16(1).u16(32).u32(std::uint32_t(image.size())).u32(22);
    file.raw(image);
    return file.data();
}

// ---- PNG with any header --------------------------------------------------

inline std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (char ch : bytes) {
        crc ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A PNG signature and header chunk declaring a size, then one empty data chunk and the end chunk.
inline QByteArray PngHeaderOnly(QSize declared)
{
    Bytes file;
    file.raw(QByteArray("\x89PNG\r\n\x1a\n", 8));
    const auto chunk = [&file](const char* type, const QByteArray& body) {
        file.be32(std::uint32_t(body.size()));
        const QByteArray typed = QByteArray(type) + body;
        file.raw(typed).be32(Crc32(typed));
    };
    Bytes ihdr;
    ihdr.be32(std::uint32_t(declared.width())).be32(std::uint32_t(declared.height()));
    ihdr.u8(8).u8(2).u8(0).u8(0).u8(0);
    chunk("IHDR", ihdr.data());
    chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", QByteArray());
    return file.data();
}

// ---- WMF ------------------------------------------------------------------

struct WmfShape {
    int left = 0, top = 0, right = 1000, bottom = 500; // placeable box
    int unitsPerInch = 1000;
    // A red rectangle drawn inside the box, leaving a margin.
    int rectLeft = 100, rectTop = 100, rectRight = 900, rectBottom = 400;
};

inline QByteArray Wmf(const WmfShape& shape = {})
{
    Bytes records;
    const auto record = [&records](int function, std::initializer_list<int> params) {
        records.u32(std::uint32_t(3 + params.size())).u16(function);
        for (int p : params)
            records.u16(p);
    };
    record(0x020B, {shape.top, shape.left}); // SETWINDOWORG
    record(0x020C, {shape.bottom - shape.top, shape.right - shape.left}); // SETWINDOWEXT
    records.u32(7).u16(0x02FC).u16(0).u32(0x000000FF).u16(0); // CREATEBRUSHINDIRECT red
    record(0x012D, {0}); // SELECTOBJECT
    records.u32(8).u16(0x02FA).u16(5).u16(0).u16(0).u32(0); // CREATEPENINDIRECT null pen
    record(0x012D, {1}); // SELECTOBJECT
    record(0x041B, {shape.rectBottom, shape.rectRight, shape.rectTop, shape.rectLeft}); // RECTANGLE
    record(0x0000, {}); // EOF

    Bytes file;
    file.u32(0x9AC6CDD7).u16(0).u16(shape.left).u16(shape.top).u16(shape.right).u16(shape.bottom);
    file.u16(shape.unitsPerInch).u32(0);
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= qFromLittleEndian<std::uint16_t>(file.data().constData() + 2 * i);
    file.u16(checksum);
    file.u16(1).u16(9).u16(0x0300).u32(std::uint32_t(9 + records.size() / 2)).u16(2).u32(8).u16(0);
    file.raw(records.data());
    return file.data();
}

// ---- EMF ------------------------------------------------------------------

struct EmfShape {
    // Device pixels of the drawing's ink, inclusive.
    int boundsLeft = 10, boundsTop = 10, boundsRight = 89, boundsBottom = 39;
    // Picture frame in hundredths of a millimetre: 0..100 by 0..50 pixels at 96 dpi.
    int frameRight = 2646, frameBottom = 1323;
    // The reference device: 96 dpi.
    int devicePixelsX = 1024, devicePixelsY = 768, deviceMmX = 271, deviceMmY = 203;
};

inline QByteArray Emf(const EmfShape& shape = {})
{
    Bytes body;
    body.u32(39).u32(24).u32(1).u32(0).u32(0x000000FF).u32(0); // CREATEBRUSHINDIRECT red
    body.u32(37).u32(12).u32(1); // SELECTOBJECT
    body.u32(37).u32(12).u32(0x80000008); // SELECTOBJECT stock NULL_PEN
    body.u32(43).u32(24).u32(std::uint32_t(shape.boundsLeft)).u32(std::uint32_t(shape.boundsTop));
    body.u32(std::uint32_t(shape.boundsRight + 1)).u32(std::uint32_t(shape.boundsBottom + 1)); // RECTANGLE
    body.u32(14).u32(20).u32(0).u32(16).u32(20); // EOF
    Bytes file;
    file.u32(1).u32(88);
    file.u32(std::uint32_t(shape.boundsLeft)).u32(std::uint32_t(shape.boundsTop));
    file.u32(std::uint32_t(shape.boundsRight)).u32(std::uint32_t(shape.boundsBottom));
    file.u32(0).u32(0).u32(std::uint32_t(shape.frameRight)).u32(std::uint32_t(shape.frameBottom));
    file.u32(0x464D4520).u32(0x10000).u32(std::uint32_t(88 + body.size())).u32(6).u16(2).u16(0);
    file.u32(0).u32(0).u32(0);
    file.u32(std::uint32_t(shape.devicePixelsX)).u32(std::uint32_t(shape.devicePixelsY));
    file.u32(std::uint32_t(shape.deviceMmX)).u32(std::uint32_t(shape.deviceMmY));
    file.raw(body.data());
    return file.data();
}

// ---- BMP with the colour masks inside the info header --------------------

/// A bitmap with a 52-byte info header (the 40-byte one, then the red, green
/// and blue masks) or a 56-byte one (then the alpha mask too), made from the
/// 40-byte form of the same shape. Masks are zero unless shape.compression is 3.
inline QByteArray BmpWithMasksInHeader(
    const BmpShape& shape, QSize size = QSize(6, 4), std::uint32_t alphaMask = 0)
{
    BmpShape info = shape;
    info.headerSize = 40;
    QByteArray bytes = Bmp(info, size);
    // With bit fields the 40-byte form already has the three masks after its header.
    QByteArray masks = shape.compression == 3 ? QByteArray() : QByteArray(12, '\0');
    if (shape.headerSize == 56)
        masks += Bytes().u32(alphaMask).data();
    bytes.insert(14 + 40 + (shape.compression == 3 ? 12 : 0), masks);
    qToLittleEndian<std::uint32_t>(std::uint32_t(shape.headerSize), bytes.data() + 14);
    qToLittleEndian<std::uint32_t>(std::uint32_t(bytes.size()), bytes.data() + 2);
    const auto offBits = qFromLittleEndian<std::uint32_t>(bytes.constData() + 10);
    qToLittleEndian<std::uint32_t>(offBits + std::uint32_t(masks.size()), bytes.data() + 10);
    return bytes;
}

// ---- TIFF of any sample layout, uncompressed, built byte by byte ---------

struct TiffLayout {
    int photometric = 2; // 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette, 5 CMYK, 8 CIELab
    int bits = 8; // per sample
    int samples = 3; // per pixel, alpha included
    bool planar = false; // one plane per sample
    int tileSide = 0; // 0: strips of 5 rows
    int sampleFormat = 1; // 1 unsigned, 3 floating point (16, 32 or 64 bits)
    int alpha = 0; // extra sample kind of the last sample: 1 associated, 2 unassociated
};

/// One sample, as a fraction of its range, into a little-endian row.
inline void PutTiffSample(QByteArray& row, qsizetype index, const TiffLayout& layout, double value)
{
    auto* data = reinterpret_cast<std::uint8_t*>(row.data());
    if (layout.sampleFormat == 3) {
        if (layout.bits == 16) {
            const qfloat16 half {float(value)};
            quint16 halfBits = 0;
            std::memcpy(&halfBits, &half, 2);
            qToLittleEndian<quint16>(halfBits, data + index * 2);
        } else if (layout.bits == 32) {
            qToLittleEndian<float>(float(value), data + index * 4);
        } else {
            qToLittleEndian<double>(value, data + index * 8);
        }
        return;
    }
    const std::uint64_t maximum = (std::uint64_t(1) << layout.bits) - 1;
    const auto code = std::uint64_t(value * double(maximum) + 0.5);
    if (layout.bits == 16) {
        qToLittleEndian<quint16>(quint16(code), data + index * 2);
        return;
    }
    for (int bit = 0; bit < layout.bits; ++bit) { // most significant first
        if (code & (std::uint64_t(1) << (layout.bits - 1 - bit))) {
            const qsizetype at = index * layout.bits + bit;
            data[at / 8] |= std::uint8_t(0x80 >> (at % 8));
        }
    }
}

/// The quadrant pattern in any sample layout: per quadrant, each sample as a
/// fraction of its range (palette indices as index / (2^bits - 1), with the
/// quadrant colours as the first four palette entries).
inline QByteArray TiffOf(
    const TiffLayout& layout, const std::array<QList<double>, 4>& quadrants, QSize size = QSize(40, 26))
{
    const int width = size.width();
    const int height = size.height();
    const int chunkWidth = layout.tileSide ? layout.tileSide : width;
    const int chunkHeight = layout.tileSide ? layout.tileSide : 5;
    const int planes = layout.planar ? layout.samples : 1;
    const int inPlane = layout.planar ? 1 : layout.samples;
    const qsizetype rowBytes = (qsizetype(chunkWidth) * inPlane * layout.bits + 7) / 8;

    // The pixels first, one chunk (strip or tile) after the other.
    QList<QByteArray> chunks;
    for (int plane = 0; plane < planes; ++plane) {
        for (int top = 0; top < height; top += chunkHeight) {
            for (int left = 0; left < width; left += chunkWidth) {
                const int rows = layout.tileSide ? chunkHeight : std::min(chunkHeight, height - top);
                QByteArray chunk;
                for (int r = 0; r < rows; ++r) {
                    QByteArray row(rowBytes, '\0');
                    for (int c = 0; c < chunkWidth; ++c) {
                        const int x = std::min(left + c, width - 1);
                        const int y = std::min(top + r, height - 1);
                        for (int sample = 0; sample < inPlane; ++sample)
                            PutTiffSample(row, qsizetype(c) * inPlane + sample, layout,
                                quadrants[Quadrant(size, x, y)][layout.planar ? plane : sample]);
                    }
                    chunk += row;
                }
                chunks.append(chunk);
            }
        }
    }

    struct Entry {
        int tag;
        int type; // 3 SHORT, 4 LONG
        QList<std::uint32_t> values;
    };
    QList<Entry> entries;
    const QList<std::uint32_t> perSample = [&] {
        QList<std::uint32_t> list;
        for (int i = 0; i < layout.samples; ++i)
            list.append(std::uint32_t(layout.bits));
        return list;
    }();
    QList<std::uint32_t> offsets;
    QList<std::uint32_t> counts;
    for (const QByteArray& chunk : chunks)
        counts.append(std::uint32_t(chunk.size()));
    entries.append({256, 4, {std::uint32_t(width)}});
    entries.append({257, 4, {std::uint32_t(height)}});
    entries.append({258, 3, perSample});
    entries.append({259, 3, {1}});
    entries.append({262, 3, {std::uint32_t(layout.photometric)}});
    if (!layout.tileSide)
        entries.append({273, 4, {}}); // strip offsets, filled in below
    entries.append({277, 3, {std::uint32_t(layout.samples)}});
    if (!layout.tileSide) {
        entries.append({278, 4, {std::uint32_t(chunkHeight)}});
        entries.append({279, 4, counts});
    }
    entries.append({284, 3, {layout.planar ? 2u : 1u}});
    if (layout.photometric == 3) {
        QList<std::uint32_t> map(3 << layout.bits, 0);
        for (int i = 0; i < 4 && i < (1 << layout.bits); ++i) {
            const QRgb c = QuadrantColors()[i];
            map[i] = std::uint32_t(qRed(c) * 257);
            map[(1 << layout.bits) + i] = std::uint32_t(qGreen(c) * 257);
            map[(2 << layout.bits) + i] = std::uint32_t(qBlue(c) * 257);
        }
        entries.append({320, 3, map});
    }
    if (layout.tileSide) {
        entries.append({322, 3, {std::uint32_t(chunkWidth)}});
        entries.append({323, 3, {std::uint32_t(chunkHeight)}});
        entries.append({324, 4, {}}); // tile offsets, filled in below
        entries.append({325, 4, counts});
    }
    if (layout.alpha)
        entries.append({338, 3, {std::uint32_t(layout.alpha)}});
    entries.append({339, 3, QList<std::uint32_t>(layout.samples, std::uint32_t(layout.sampleFormat))});

    // Header, directory, the values too long for their entries, then the pixels.
    const qsizetype directorySize = 2 + 12 * entries.size() + 4;
    qsizetype valuesSize = 0;
    for (const Entry& entry : entries) {
        const qsizetype bytes
            = entry.values.isEmpty() ? 4 * chunks.size() : entry.values.size() * (entry.type == 3 ? 2 : 4);
        if (bytes > 4)
            valuesSize += bytes;
    }
    std::uint32_t pixelsAt = std::uint32_t(8 + directorySize + valuesSize);
    for (const QByteArray& chunk : chunks) {
        offsets.append(pixelsAt);
        pixelsAt += std::uint32_t(chunk.size());
    }
    Bytes file;
    Bytes values;
    file.u8('I').u8('I').u16(42).u32(8).u16(int(entries.size()));
    for (Entry& entry : entries) {
        if (entry.values.isEmpty())
            entry.values = offsets;
        Bytes packed;
        for (std::uint32_t v : entry.values) {
            if (entry.type == 3)
                packed.u16(int(v));
            else
                packed.u32(v);
        }
        file.u16(entry.tag).u16(entry.type).u32(std::uint32_t(entry.values.size()));
        if (packed.size() <= 4) {
            file.raw(packed.data()).zeros(int(4 - packed.size()));
        } else {
            file.u32(std::uint32_t(8 + directorySize + values.size()));
            values.raw(packed.data());
        }
    }
    file.u32(0).raw(values.data());
    for (const QByteArray& chunk : chunks)
        file.raw(chunk);
    return file.data();
}

// ---- Metafiles record by record -------------------------------------------

/// Windows colour reference (0x00BBGGRR) of a colour.
inline std::uint32_t ColorRef(QRgb color)
{
    return std::uint32_t(qRed(color)) | std::uint32_t(qGreen(color)) << 8 | std::uint32_t(qBlue(color)) << 16;
}

/// The records of a metafile, one call each; every parameter is a 16-bit
/// word, in file order. Objects are never deleted, so each takes the next slot.
class WmfRecords {
public:
    WmfRecords& record(int function, std::initializer_list<int> params)
    {
        Bytes words;
        for (int p : params)
            words.u16(p);
        return raw(function, words.data());
    }
    /// A record whose parameters are given as bytes, padded to whole words.
    WmfRecords& raw(int function, QByteArray params)
    {
        if (params.size() % 2 != 0)
            params.append('\0');
        const auto words = std::uint32_t(3 + params.size() / 2);
        m_largest = std::max(m_largest, words);
        m_records.u32(words).u16(function).raw(params);
        return *this;
    }
    WmfRecords& mapMode(int mode) { return record(0x0103, {mode}); }
    WmfRecords& windowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfRecords& windowExt(int x, int y) { return record(0x020C, {y, x}); }
    WmfRecords& viewportExt(int x, int y) { return record(0x020E, {y, x}); }
    /// A solid brush of the colour and the null pen, both selected.
    WmfRecords& fill(QRgb color)
    {
        const std::uint32_t ref = ColorRef(color);
        record(0x02FC, {0, int(ref & 0xFFFF), int(ref >> 16), 0});
        record(0x012D, {m_objects++});
        record(0x02FA, {5, 0, 0, 0, 0});
        return record(0x012D, {m_objects++});
    }
    WmfRecords& rectangle(int left, int top, int right, int bottom)
    {
        return record(0x041B, {bottom, right, top, left});
    }
    WmfRecords& ellipse(int left, int top, int right, int bottom)
    {
        return record(0x0418, {bottom, right, top, left});
    }
    /// STRETCHDIB: a 24-bit bitmap of 2 x 2 pixels, its top row `color` and
    /// its bottom row `lower` (its right column `rightColumn`, when given),
    /// stretched over the box: its top row at `top`, its bottom row at
    /// `bottom`, its left column at `left`, whichever way the window runs. Its header
    /// may declare another size than the pixels it holds; its rows may be
    /// stored top down.
    WmfRecords& stretchDib(int left, int top, int right, int bottom, QRgb color, QSize declared = QSize(2, 2),
        std::optional<QRgb> lower = {}, bool topDown = false, std::optional<QRgb> rightColumn = {})
    {
        Bytes params;
        params.u32(0x00CC0020).u16(0).u16(2).u16(2).u16(0).u16(0); // SRCCOPY, RGB colours, source 2 x 2 at
                                                                   // 0,0
        params.u16(bottom - top).u16(right - left).u16(top).u16(left);
        const int height = topDown ? -declared.height() : declared.height();
        params.u32(40).u32(std::uint32_t(declared.width())).u32(std::uint32_t(height));
        params.u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
        for (int row = 0; row < 2; ++row) {
            const bool upper = topDown ? row == 0 : row == 1;
            const QRgb c = upper ? color : lower.value_or(color);
            const QRgb r = rightColumn.value_or(c);
            params.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(qBlue(r)).u8(qGreen(r)).u8(qRed(r)).u16(0);
        }
        return raw(0x0F43, params.data());
    }
    /// STRETCHDIB: a run-length encoded bitmap (`bits` 8 or 4 a pixel) of
    /// 4 x 2 pixels, its top row red on the left half and green on the
    /// right, its bottom row blue and yellow, stretched over the box as
    /// stretchDib's. One row is held in runs, the other in absolute mode.
    /// With `jump`, the stream draws the bottom row's left half only and
    /// jumps from there to the top row's right half: what it passes over
    /// takes the first colour, red.
    WmfRecords& stretchRleDib(int left, int top, int right, int bottom, int bits, bool jump = false)
    {
        Bytes runs;
        if (jump) {
            runs.u8(2).u8(bits == 8 ? 2 : 0x22).u8(0).u8(2).u8(0).u8(1); // two blue, up one row
            runs.u8(2).u8(bits == 8 ? 1 : 0x11); // two green
        } else if (bits == 8) {
            runs.u8(2).u8(2).u8(2).u8(3).u8(0).u8(0); // bottom row: two runs, end of line
            runs.u8(0).u8(4).u8(0).u8(0).u8(1).u8(1).u8(0).u8(0); // top row: four pixels as they are
        } else {
            runs.u8(2).u8(0x22).u8(2).u8(0x33).u8(0).u8(0);
            runs.u8(0).u8(4).u8(0x00).u8(0x11).u8(0).u8(0);
        }
        runs.u8(0).u8(1); // end of bitmap
        Bytes params;
        params.u32(0x00CC0020).u16(0).u16(2).u16(4).u16(0).u16(0); // SRCCOPY, RGB colours, source 4 x 2 at
                                                                   // 0,0
        params.u16(bottom - top).u16(right - left).u16(top).u16(left);
        params.u32(40).u32(4).u32(2).u16(1).u16(bits).u32(bits == 8 ? 1 : 2).u32(std::uint32_t(runs.size()));
        params.u32(0).u32(0).u32(4).u32(0);
        for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)})
            params.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
        params.raw(runs.data());
        return raw(0x0F43, params.data());
    }
    /// A font of the height (logical units), face and Windows character set,
    /// selected, and the text colour.
    WmfRecords& font(int height, const QByteArray& face, int charset, QRgb color)
    {
        Bytes font;
        font.u16(-height).u16(0).u16(0).u16(0).u16(400);
        font.u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0);
        font.raw(face).u8(0);
        raw(0x02FB, font.data());
        record(0x012D, {m_objects++});
        const std::uint32_t ref = ColorRef(color);
        return record(0x0209, {int(ref & 0xFFFF), int(ref >> 16)});
    }
    /// TEXTOUT: the text's top left corner at x, y.
    WmfRecords& textOut(int x, int y, const QByteArray& text)
    {
        Bytes params;
        params.u16(int(text.size())).raw(text);
        if (text.size() % 2 != 0)
            params.u8(0);
        params.u16(y).u16(x);
        return raw(0x0521, params.data());
    }

    /// A record that creates an object, which takes the next slot.
    WmfRecords& object(int function, const QByteArray& params)
    {
        ++m_objects;
        return raw(function, params);
    }
    /// How many objects the records have created.
    int objects() const { return m_objects; }

    /// The records behind the standard header alone, as office programs embed them.
    QByteArray plain() const
    {
        Bytes file;
        header(file);
        return file.data();
    }
    /// The records behind a placeable header with this box, in logical units.
    QByteArray placeable(int left, int top, int right, int bottom, int unitsPerInch) const
    {
        Bytes file;
        file.u32(0x9AC6CDD7).u16(0).u16(left).u16(top).u16(right).u16(bottom);
        file.u16(unitsPerInch).u32(0);
        std::uint16_t checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<std::uint16_t>(file.data().constData() + 2 * i);
        file.u16(checksum);
        header(file);
        return file.data();
    }

private:
    void header(Bytes& file) const
    {
        const auto words = std::uint32_t(9 + m_records.size() / 2 + 3);
        file.u16(1).u16(9).u16(0x0300).u32(words).u16(std::max(m_objects, 1));
        file.u32(std::max<std::uint32_t>(m_largest, 3)).u16(0);
        file.raw(m_records.data()).u32(3).u16(0);
    }

    Bytes m_records;
    int m_objects = 0;
    std::uint32_t m_largest = 0;
};

/// An enhanced metafile with the header of Emf(shape) and the given records
/// (their bytes, one after the other) before the end record.
inline QByteArray EmfWith(const EmfShape& shape, const QByteArray& records)
{
    const QByteArray plain = Emf(shape);
    // Emf() ends with its rectangle and end records; its header is 88 bytes.
    Bytes file;
    file.raw(plain.left(88)).raw(records).u32(14).u32(20).u32(0).u32(16).u32(20);
    file.putU32(48, std::uint32_t(file.size()));
    return file.data();
}

inline QByteArray EmfRecord(std::uint32_t type, const QByteArray& params)
{
    Bytes record;
    record.u32(type).u32(std::uint32_t(8 + params.size())).raw(params);
    return record.data();
}

/// A record of the type whose parameters are the 32-bit values.
inline QByteArray EmfInts(std::uint32_t type, std::initializer_list<int> values)
{
    Bytes params;
    for (const int v : values)
        params.u32(std::uint32_t(v));
    return EmfRecord(type, params.data());
}

/// Records that fill one path in red, with the null pen: `lead` puts the
/// current position at 5,5, then a shape of the type (an ellipse, a
/// rectangle or a rounded one) fills 60,25 - 95,45, then lines run to 50,5
/// and 5,45 and the figure is closed. The shape leaves the current position
/// where it was, so the lines make the triangle 5,5 / 50,5 / 5,45.
inline QByteArray EmfPathShapeThenLines(
    std::uint32_t shapeType, const QByteArray& lead, bool leadInPath = true)
{
    QByteArray shape = EmfInts(shapeType, {60, 25, 95, 45});
    if (shapeType == 44) // the corners' ellipse
        shape = EmfInts(shapeType, {60, 25, 95, 45, 10, 10});
    const QByteArray brush = EmfInts(39, {1, 0, int(ColorRef(qRgb(255, 0, 0))), 0}) + EmfInts(37, {1})
        + EmfInts(37, {int(0x80000008)});
    const QByteArray beginPath = EmfRecord(59, {});
    return brush + (leadInPath ? beginPath + lead : lead + beginPath) + shape + EmfInts(54, {50, 5})
        + EmfInts(54, {5, 45}) + EmfRecord(61, {}) + EmfRecord(60, {}) + EmfInts(62, {0, 0, 99, 49});
}

/// Records that select a font of the height (device pixels) and set the text colour.
inline QByteArray EmfFont(int height, QRgb color)
{
    Bytes font;
    font.u32(1).u32(std::uint32_t(-height)).u32(0).u32(0).u32(0).u32(400);
    font.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
    const QString face = QStringLiteral("Arial");
    for (int i = 0; i < 32; ++i)
        font.u16(i < face.size() ? face.at(i).unicode() : 0);
    return EmfRecord(82, font.data()) + EmfRecord(37, Bytes().u32(1).data())
        + EmfRecord(24, Bytes().u32(ColorRef(color)).data());
}

struct EmfTextShape {
    bool withRect = true; // the clipping rectangle field, left out by ETO_NO_RECT
    bool withSpacing = true; // a spacing array after the string, else its offset is 0
    std::uint32_t stringOffset = 0; // where the string is, 0: after the fields
    std::uint32_t options = 0; // ETO_ flags besides ETO_NO_RECT
};

/// EMR_EXTTEXTOUTA with its reference point (the text's top left) at x, y.
inline QByteArray EmfTextA(int x, int y, const QByteArray& text, const EmfTextShape& shape = {})
{
    const std::uint32_t fieldsEnd = 8 + 48 + (shape.withRect ? 16 : 0) + 4;
    const qsizetype padded = (text.size() + 3) / 4 * 4;
    Bytes params;
    params.u32(0).u32(0).u32(std::uint32_t(-1)).u32(std::uint32_t(-1)); // bounds: not computed
    params.u32(1).u32(0x3F800000).u32(0x3F800000); // GM_COMPATIBLE, scales 1.0
    params.u32(std::uint32_t(x)).u32(std::uint32_t(y)).u32(std::uint32_t(text.size()));
    params.u32(shape.stringOffset ? shape.stringOffset : fieldsEnd);
    params.u32(shape.options | (shape.withRect ? 0 : 0x0100));
    if (shape.withRect)
        params.u32(0).u32(0).u32(0).u32(0);
    params.u32(shape.withSpacing ? fieldsEnd + std::uint32_t(padded) : 0);
    params.raw(text).zeros(int(padded - text.size()));
    if (shape.withSpacing)
        for (qsizetype i = 0; i < text.size(); ++i)
            params.u32(10);
    return EmfRecord(83, params.data());
}

/// EMR_SMALLTEXTOUT with its reference point at x, y: characters of one
/// byte each or of two, with or without its clipping rectangle.
inline QByteArray EmfSmallText(int x, int y, const QByteArray& text, bool withRect, bool oneByte)
{
    Bytes params;
    params.u32(std::uint32_t(x)).u32(std::uint32_t(y)).u32(std::uint32_t(text.size()));
    params.u32((withRect ? 0 : 0x0100) | (oneByte ? 0x0200 : 0));
    params.u32(1).u32(0x3F800000).u32(0x3F800000); // GM_COMPATIBLE, scales 1.0
    if (withRect)
        params.u32(0).u32(0).u32(99).u32(49);
    for (const char ch : text) {
        if (oneByte)
            params.u8(std::uint8_t(ch));
        else
            params.u16(std::uint8_t(ch));
    }
    params.zeros(int((4 - params.size() % 4) % 4));
    return EmfRecord(108, params.data());
}

} // namespace nerumbo::samples
