// TIFF through libtiff, read from the bytes in memory. libtiff's RGBA
// interface converts most kinds itself (bilevel, palette, grey of 1 to 16
// bits, RGB of 8 and 16, CMYK, YCbCr, CIELab, every codec); the ones it
// leaves out (other sample sizes up to 32 bits and 64, signed and floating
// point samples, 16-bit CMYK) go through a sample reader of our own.

#include "PictureFormats.h"

#include <QFloat16>
#include <QImage>
#include <QSysInfo>
#include <QtEndian>

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace nerumbo::picture {

namespace {

// ---- libtiff over a byte buffer -------------------------------------------

struct MemoryFile {
    QByteArrayView bytes;
    std::uint64_t position = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const auto total = static_cast<std::uint64_t>(file->bytes.size());
    if (size <= 0 || file->position >= total)
        return 0;
    const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), total - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = static_cast<std::uint64_t>(file->bytes.size());
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // A position past the end reads as the end of the file.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    file->position = base + offset;
    return file->position;
}

int CloseMemory(thandle_t)
{
    return 0;
}

toff_t MemorySize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->bytes.size());
}

// The bytes serve as libtiff's mapping of the file, as a read-only mmap()
// would: libtiff reads a mapped file in place and never writes to it.
// Unmapped, libtiff 4.5 refuses uncompressed tiles that are whole.
int MapMemory(thandle_t handle, void** base, toff_t* size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<char*>(file->bytes.data());
    *size = static_cast<toff_t>(file->bytes.size());
    return 1;
}

void UnmapMemory(thandle_t, void*, toff_t)
{
}

// The user is told "TIFF image is not valid"; libtiff's own messages would
// only reach the terminal.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

TiffHandle OpenTiff(MemoryFile& file)
{
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // No buffer of libtiff's (a strip, a tile, a tag's values) may outgrow
    // twice the picture itself: 16-bit RGBA samples take 8 bytes a pixel.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(2 * MaxPictureBytes()));
    return TiffHandle(TIFFClientOpenExt("picture.tif", "r", &file, ReadMemory, WriteNothing, SeekMemory,
        CloseMemory, MemorySize, MapMemory, UnmapMemory, options.get()));
}

// ---- The sample reader ----------------------------------------------------

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 0;
    std::uint16_t samples = 0; // per pixel
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = 0;
    bool planar = false; // one plane per sample
    int colours = 0; // 1 grey, 3 RGB, 4 CMYK
    int alpha = -1; // index of the alpha sample, if any
    bool premultiplied = false;
};

bool IsGreyOrRgb(const Layout& layout)
{
    return layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE
        || layout.photometric == PHOTOMETRIC_RGB;
}

// What libtiff's RGBA interface cannot convert: besides sizes it has no
// case for, it takes RGB and grey with alpha at 8 and 16 bits only, and
// reads every sample as unsigned (Lab's a* and b* are signed by definition).
bool NeedsSampleReader(const Layout& layout)
{
    if (layout.format == SAMPLEFORMAT_IEEEFP)
        return true;
    if (layout.format == SAMPLEFORMAT_INT && layout.photometric != PHOTOMETRIC_CIELAB)
        return true;
    if (layout.photometric == PHOTOMETRIC_SEPARATED && layout.bits == 16)
        return true;
    const bool wide = layout.bits == 8 || layout.bits == 16;
    if (IsGreyOrRgb(layout) && !wide && (layout.photometric == PHOTOMETRIC_RGB || layout.samples > 1))
        return true;
    return !wide && layout.bits != 1 && layout.bits != 2 && layout.bits != 4;
}

bool SampleReaderReads(const Layout& layout)
{
    if (layout.format == SAMPLEFORMAT_IEEEFP) {
        if (layout.bits != 16 && layout.bits != 24 && layout.bits != 32 && layout.bits != 64)
            return false;
    } else if (layout.format == SAMPLEFORMAT_UINT || layout.format == SAMPLEFORMAT_VOID
        || layout.format == SAMPLEFORMAT_INT) {
        if ((layout.bits < 1 || layout.bits > 32) && layout.bits != 64)
            return false;
    } else {
        return false; // complex samples have no agreed colours
    }
    return layout.colours > 0 && layout.samples >= layout.colours;
}

// A 24-bit float of the kind image editors write: sign, 7 exponent bits
// biased by 63 and 16 mantissa bits, read as IEEE's smaller floats are.
double Float24(std::uint32_t bits)
{
    const int exponent = int(bits >> 16) & 0x7F;
    const double mantissa = bits & 0xFFFF;
    double value = 0;
    if (exponent == 0x7F)
        value = mantissa != 0 ? std::numeric_limits<double>::quiet_NaN()
                              : std::numeric_limits<double>::infinity();
    else if (exponent == 0)
        value = std::ldexp(mantissa, 1 - 63 - 16);
    else
        value = std::ldexp(mantissa + 65536, exponent - 63 - 16);
    return (bits & 0x800000) ? -value : value;
}

// One sample scaled to 0..255. `index` counts samples from the start of the
// row. libtiff has put samples of 16, 24, 32 and 64 bits in the machine's
// byte order; the others are packed, most significant bit first.
std::uint8_t SampleAt(const std::uint8_t* row, std::int64_t index, const Layout& layout)
{
    if (layout.format == SAMPLEFORMAT_IEEEFP) {
        double value = 0;
        if (layout.bits == 16) {
            qfloat16 half;
            std::memcpy(&half, row + index * 2, 2);
            value = static_cast<float>(half);
        } else if (layout.bits == 24) {
            const std::uint8_t* bytes = row + index * 3;
            value = Float24(QSysInfo::ByteOrder == QSysInfo::LittleEndian
                    ? bytes[0] | bytes[1] << 8 | bytes[2] << 16
                    : bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
        } else if (layout.bits == 32) {
            float single = 0;
            std::memcpy(&single, row + index * 4, 4);
            value = single;
        } else {
            std::memcpy(&value, row + index * 8, 8);
        }
        // Floating-point pictures hold 0 to 1; NaN fails both tests and is black.
        if (!(value > 0))
            return 0;
        return value >= 1 ? 255 : static_cast<std::uint8_t>(value * 255 + 0.5);
    }

    std::uint64_t value = 0;
    if (layout.bits == 8) {
        value = row[index];
    } else if (layout.bits == 16) {
        std::uint16_t sample = 0;
        std::memcpy(&sample, row + index * 2, 2);
        value = sample;
    } else if (layout.bits == 24) {
        const std::uint8_t* bytes = row + index * 3;
        value = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? bytes[0] | bytes[1] << 8 | bytes[2] << 16
                                                              : bytes[0] << 16 | bytes[1] << 8 | bytes[2];
    } else if (layout.bits == 32) {
        std::uint32_t sample = 0;
        std::memcpy(&sample, row + index * 4, 4);
        value = sample;
    } else if (layout.bits == 64) {
        std::memcpy(&value, row + index * 8, 8);
    } else {
        const std::int64_t firstBit = index * layout.bits;
        const std::int64_t lastBit = firstBit + layout.bits; // exclusive
        std::uint64_t window = 0;
        for (std::int64_t byte = firstBit / 8; byte * 8 < lastBit; ++byte)
            window = (window << 8) | row[byte];
        const std::int64_t spare = (8 - lastBit % 8) % 8;
        value = (window >> spare) & ((std::uint64_t(1) << layout.bits) - 1);
    }
    const std::uint64_t top = std::uint64_t(1) << (layout.bits - 1);
    // Signed samples run from the most negative (black) to the most positive
    // (white): flipping the sign bit puts them in that order.
    if (layout.format == SAMPLEFORMAT_INT)
        value ^= top;
    // The top 32 bits decide the colour; the sum stays within 64 bits.
    const int dropped = std::max(0, layout.bits - 32);
    const std::uint64_t maximum = (top - 1 + top) >> dropped;
    value >>= dropped;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

// Where sample `sample` goes among the four bytes of a pixel, or -1 when unused.
int SlotOf(const Layout& layout, int sample)
{
    if (sample < layout.colours)
        return sample;
    return sample == layout.alpha ? layout.colours : -1;
}

// Reads every strip or tile into the bytes of an RGBA8888 image, sample by
// sample (grey, alpha / R, G, B, alpha / C, M, Y, K), then turns those into colours.
QImage ReadSamples(TIFF* tiff, const Layout& layout)
{
    const bool tiled = TIFFIsTiled(tiff) != 0;
    std::uint32_t chunkWidth = layout.width;
    std::uint32_t chunkHeight = layout.height;
    if (tiled) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &chunkWidth)
            || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &chunkHeight))
            return {};
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &chunkHeight);
        chunkHeight = std::min(chunkHeight, layout.height);
    }
    const tmsize_t chunkBytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    const tmsize_t rowBytes = tiled ? TIFFTileRowSize(tiff) : TIFFScanlineSize(tiff);
    if (chunkWidth == 0 || chunkHeight == 0 || chunkBytes <= 0 || rowBytes <= 0
        || chunkBytes > 2 * MaxPictureBytes())
        return {};
    const std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[chunkBytes]);
    if (!chunk)
        return {};

    QImage image(int(layout.width), int(layout.height),
        layout.premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    image.fill(0);

    const int planes = layout.planar ? layout.samples : 1;
    const int samplesInPlane = layout.planar ? 1 : layout.samples;
    // Only the samples that make the colour are read; a file may carry many more.
    const int usedSamples = std::min<int>(layout.samples, std::max(layout.colours, layout.alpha + 1));
    for (int plane = 0; plane < std::min(planes, usedSamples); ++plane) {
        if (layout.planar && SlotOf(layout, plane) < 0)
            continue;
        for (std::uint32_t top = 0; top < layout.height; top += chunkHeight) {
            for (std::uint32_t left = 0; left < layout.width; left += chunkWidth) {
                const auto sample = static_cast<std::uint16_t>(plane);
                const tmsize_t read = tiled
                    ? TIFFReadEncodedTile(
                        tiff, TIFFComputeTile(tiff, left, top, 0, sample), chunk.get(), chunkBytes)
                    : TIFFReadEncodedStrip(
                        tiff, TIFFComputeStrip(tiff, top, sample), chunk.get(), chunkBytes);
                const std::uint32_t rows = std::min(chunkHeight, layout.height - top);
                const std::uint32_t columns = std::min(chunkWidth, layout.width - left);
                if (read < 0 || read / rowBytes < tmsize_t(rows))
                    return {};
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const std::uint8_t* in = chunk.get() + r * rowBytes;
                    std::uint8_t* out = image.scanLine(int(top + r)) + std::size_t(left) * 4;
                    for (std::uint32_t c = 0; c < columns; ++c) {
                        for (int s = 0; s < std::min(samplesInPlane, usedSamples); ++s) {
                            const int slot = SlotOf(layout, layout.planar ? plane : s);
                            if (slot >= 0)
                                out[c * 4 + slot]
                                    = SampleAt(in, std::int64_t(c) * samplesInPlane + s, layout);
                        }
                    }
                }
            }
        }
    }

    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            if (layout.colours == 1) {
                const std::uint8_t grey
                    = layout.photometric == PHOTOMETRIC_MINISWHITE ? 255 - pixel[0] : pixel[0];
                const std::uint8_t alpha = layout.alpha >= 0 ? pixel[1] : 255;
                pixel[0] = pixel[1] = pixel[2] = grey;
                pixel[3] = alpha;
            } else if (layout.colours == 4) { // the same sums libtiff does for 8-bit CMYK
                const int black = 255 - pixel[3];
                pixel[0] = std::uint8_t((255 - pixel[0]) * black / 255);
                pixel[1] = std::uint8_t((255 - pixel[1]) * black / 255);
                pixel[2] = std::uint8_t((255 - pixel[2]) * black / 255);
                pixel[3] = 255;
            } else if (layout.alpha < 0) {
                pixel[3] = 255;
            }
            if (layout.premultiplied) // a colour above its alpha would overflow when drawn
                for (int i = 0; i < 3; ++i)
                    pixel[i] = std::min(pixel[i], pixel[3]);
        }
    }

    // Mirror as libtiff's RGBA interface does for the same orientation tag,
    // so that both readers agree; neither turns the picture a quarter.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    const bool horizontal = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT
        || orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
    const bool vertical = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT
        || orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
    if (horizontal || vertical)
        image.mirror(horizontal, vertical);
    return image;
}

// ---- libtiff's RGBA interface ---------------------------------------------

QImage ReadRgba(TIFF* tiff, const Layout& layout)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return {};
    // libtiff gives premultiplied pixels as 32-bit words, red in the lowest byte.
    QImage image(int(layout.width), int(layout.height), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != qsizetype(layout.width) * 4)
        return {};
    // Stop at the first damaged strip: a picture with holes is not the file.
    if (!TIFFReadRGBAImageOriented(tiff, layout.width, layout.height,
            reinterpret_cast<std::uint32_t*>(image.bits()), ORIENTATION_TOPLEFT, 1))
        return {};
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        auto* word = reinterpret_cast<std::uint32_t*>(image.bits());
        for (qsizetype i = 0, n = qsizetype(layout.width) * layout.height; i < n; ++i)
            word[i] = qFromLittleEndian(word[i]);
    }
    return image;
}

} // namespace

QImage TiffImage(QByteArrayView bytes)
{
    MemoryFile file {bytes};
    const TiffHandle tiff = OpenTiff(file);
    if (!tiff)
        return {};

    Layout layout;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &layout.width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &layout.height))
        return {};
    if (!FitsMemoryLimit(layout.width, layout.height) || layout.width > INT_MAX || layout.height > INT_MAX)
        return {};
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_INKSET, &inks);
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    layout.planar = planar == PLANARCONFIG_SEPARATE;

    if (layout.photometric == PHOTOMETRIC_CIELAB) {
        // Lab values are relative to a white, which the screen shows as its
        // own (D65); libtiff's default white (D50) would tint the picture yellow.
        float d65[2] = {0.3127f, 0.3290f};
        TIFFSetField(tiff.get(), TIFFTAG_WHITEPOINT, d65);
    }
    if (!NeedsSampleReader(layout))
        return ReadRgba(tiff.get(), layout);

    switch (layout.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: layout.colours = 1; break;
    case PHOTOMETRIC_RGB: layout.colours = 3; break;
    case PHOTOMETRIC_SEPARATED: layout.colours = inks == INKSET_CMYK ? 4 : 0; break;
    default: layout.colours = 0; break;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (layout.colours != 4 && layout.samples > layout.colours
        && TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0
        && extraTypes
        && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout.alpha = layout.colours;
        layout.premultiplied = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (!SampleReaderReads(layout))
        return {};
    return ReadSamples(tiff.get(), layout);
}

} // namespace nerumbo::picture
