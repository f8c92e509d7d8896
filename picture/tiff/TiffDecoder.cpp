// TIFF through libtiff, read from the bytes in memory or strip by strip
// from the file, and reduced as it is read. libtiff's RGBA interface
// converts most kinds itself (bilevel, palette, grey of 1 to 16 bits, RGB of
// 8 and 16, CMYK, YCbCr, CIELab, LogLuv and LogL, every codec); the ones it leaves out (other
// sample sizes up to 32 bits and 64, signed and floating point samples,
// 16-bit CMYK) go through a sample reader of our own.

#include "TiffDecoder.h"
#include "DecodeCancelled.h"
#include "FormatList.h"
#include "Limits.h"
#include "RowReducer.h"

#include <QBuffer>
#include <QFile>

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
#include <utility>
#include <vector>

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

// ---- libtiff over a file, read as it goes ---------------------------------
// A large file is never held whole: each strip is read when it is decoded.

tmsize_t ReadDevice(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* device = static_cast<QIODevice*>(handle);
    tmsize_t done = 0;
    while (done < size) {
        const qint64 read = device->read(static_cast<char*>(buffer) + done, size - done);
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

toff_t SeekDevice(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::uint64_t>(device->pos());
    else if (whence == SEEK_END)
        base = static_cast<std::uint64_t>(device->size());
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    if (offset > std::uint64_t(INT64_MAX) - base)
        return static_cast<toff_t>(-1);
    // A position past the end reads as the end of the file.
    const auto position = std::min<std::uint64_t>(base + offset, std::uint64_t(device->size()));
    if (!device->seek(qint64(position)))
        return static_cast<toff_t>(-1);
    return base + offset;
}

toff_t DeviceSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<QIODevice*>(handle)->size());
}

int MapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

// The user is told "TIFF image is not valid"; libtiff's own messages would
// only reach the terminal. They are counted, for the reader to tell a clean
// decoding from one that went wrong.
int Quiet(TIFF*, void* complaints, const char*, const char*, va_list)
{
    if (complaints)
        ++*static_cast<int*>(complaints);
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct TiffOptions {
    std::unique_ptr<TIFFOpenOptions, FreeOptions> options {TIFFOpenOptionsAlloc()};

    explicit TiffOptions(int* complaints)
    {
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, complaints);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, complaints);
        // No buffer of libtiff's (a strip, a tile, a tag's values) may grow
        // beyond four times what a decoder may hold whole.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(4 * MaxWholeDecodeBytes));
    }
};

TiffHandle OpenTiff(MemoryFile& file, int* complaints = nullptr)
{
    const TiffOptions options(complaints);
    if (!options.options)
        return nullptr;
    return TiffHandle(TIFFClientOpenExt("picture.tif", "r", &file, ReadMemory, WriteNothing, SeekMemory,
        CloseMemory, MemorySize, MapMemory, UnmapMemory, options.options.get()));
}

TiffHandle OpenTiff(QIODevice& device, int* complaints = nullptr)
{
    const TiffOptions options(complaints);
    if (!options.options)
        return nullptr;
    return TiffHandle(TIFFClientOpenExt("picture.tif", "r", &device, ReadDevice, WriteNothing, SeekDevice,
        CloseMemory, DeviceSize, MapNothing, UnmapMemory, options.options.get()));
}

// ---- Fax codings ----------------------------------------------------------

struct FaxCoding {
    std::uint32_t group3Options = 0;
    int mode = -1; // libtiff's FAXMODE_*, -1 for the coding's own
    std::uint16_t compression = 0;
    std::uint16_t fillOrder = FILLORDER_MSB2LSB; // the bits of each byte, first to last
};

bool IsFax(std::uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW
        || compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

bool UseFaxCoding(TIFF* tiff, const FaxCoding& coding)
{
    // Through no compression, so that libtiff sets the decoder up anew even
    // when only the options change: it keeps a codec that is set again.
    if (!TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
        || !TIFFSetField(tiff, TIFFTAG_COMPRESSION, coding.compression))
        return false;
    if (coding.compression == COMPRESSION_CCITTFAX3
        && !TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, coding.group3Options))
        return false;
    // The fax decoders read the bits in this order themselves, strip by strip.
    if (!TIFFSetField(tiff, TIFFTAG_FILLORDER, coding.fillOrder))
        return false;
    return coding.mode < 0 || TIFFSetField(tiff, TIFFTAG_FAXMODE, coding.mode);
}

// Whether every strip or tile decodes without libtiff complaining: a fax
// decoder given data of another coding either fails or reports rows of the
// wrong length.
bool DecodesCleanly(TIFF* tiff, const int& complaints, const std::stop_token& stop)
{
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t chunks = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const tmsize_t chunkBytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    if (chunkBytes <= 0 || chunkBytes > MaxWholeDecodeBytes)
        return false;
    const std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[chunkBytes]);
    if (!chunk)
        return false;
    const int before = complaints;
    for (std::uint32_t i = 0; i < chunks && complaints == before; ++i) {
        ThrowIfCancelled(stop);
        const tmsize_t read = tiled ? TIFFReadEncodedTile(tiff, i, chunk.get(), chunkBytes)
                                    : TIFFReadEncodedStrip(tiff, i, chunk.get(), chunkBytes);
        if (read < 0)
            return false;
    }
    return complaints == before;
}

// Fax files are found tagged with another coding than their data's (group 3
// for group 4 data, 1-D for 2-D rows), or in group 3 without the end-of-line
// codes it requires. The tagged coding is kept when it decodes every row
// without a complaint; otherwise the first of the others that does, in the
// order below, is taken; when none does, the tagged one stays and the file
// reads as it would.
void ChooseFaxCoding(TIFF* tiff, const int& complaints, const std::stop_token& stop)
{
    FaxCoding tagged;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &tagged.compression);
    if (!IsFax(tagged.compression))
        return;
    if (tagged.compression == COMPRESSION_CCITTFAX3)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_GROUP3OPTIONS, &tagged.group3Options);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &tagged.fillOrder);
    if (DecodesCleanly(tiff, complaints, stop))
        return;
    // Modified Huffman rows without end-of-line codes are group 3 1-D
    // without them, aligned to a byte or not. Each in the tagged bit order
    // first, then in the other: a writer may leave the order out.
    const FaxCoding codings[] = {
        {tagged.group3Options, -1, tagged.compression},
        {0, -1, COMPRESSION_CCITTFAX4},
        {0, -1, COMPRESSION_CCITTFAX3},
        {GROUP3OPT_2DENCODING, -1, COMPRESSION_CCITTFAX3},
        {0, -1, COMPRESSION_CCITTRLE},
        {0, -1, COMPRESSION_CCITTRLEW},
        {0, FAXMODE_NORTC | FAXMODE_NOEOL, COMPRESSION_CCITTRLE},
    };
    const std::uint16_t other = tagged.fillOrder == FILLORDER_LSB2MSB ? FILLORDER_MSB2LSB : FILLORDER_LSB2MSB;
    for (const std::uint16_t order : {tagged.fillOrder, other}) {
        for (FaxCoding coding : codings) {
            coding.fillOrder = order;
            const bool isTagged = coding.compression == tagged.compression
                && coding.group3Options == tagged.group3Options && coding.mode < 0
                && order == tagged.fillOrder;
            if (!isTagged && UseFaxCoding(tiff, coding) && DecodesCleanly(tiff, complaints, stop))
                return;
        }
    }
    UseFaxCoding(tiff, tagged);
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
    // A colour map of 2^bits entries a channel, for palette pictures of more
    // than 8 bits (libtiff's conversion stops at 8).
    const std::uint16_t* map[3] = {nullptr, nullptr, nullptr};
    int mapShift = 8; // 0 when the map holds 8-bit values, as some writers put them
};

bool IsWidePalette(const Layout& layout)
{
    return layout.photometric == PHOTOMETRIC_PALETTE && layout.bits > 8;
}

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
    if (IsWidePalette(layout))
        return true;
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

// Log luminance, with chroma or without, in the codings made for it: high
// dynamic range that libtiff's RGBA interface tone maps to the screen.
bool IsLogLuminance(TIFF* tiff, const Layout& layout)
{
    if (layout.photometric != PHOTOMETRIC_LOGLUV && layout.photometric != PHOTOMETRIC_LOGL)
        return false;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_SGILOG
        || (compression == COMPRESSION_SGILOG24 && layout.photometric == PHOTOMETRIC_LOGLUV);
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
    if (IsWidePalette(layout) && (layout.bits > 16 || layout.format != SAMPLEFORMAT_UINT || !layout.map[0]))
        return false;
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
        return value >= 1 ? 255 : static_cast<std::uint8_t>(std::lround(value * 255));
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

// A palette index of up to 16 bits, unscaled; `index` as in SampleAt.
std::uint16_t IndexAt(const std::uint8_t* row, std::int64_t index, const Layout& layout)
{
    if (layout.bits == 16) {
        std::uint16_t sample = 0;
        std::memcpy(&sample, row + index * 2, 2);
        return sample;
    }
    const std::int64_t firstBit = index * layout.bits;
    const std::int64_t lastBit = firstBit + layout.bits; // exclusive
    std::uint32_t window = 0;
    for (std::int64_t byte = firstBit / 8; byte * 8 < lastBit; ++byte)
        window = (window << 8) | row[byte];
    const std::int64_t spare = (8 - lastBit % 8) % 8;
    return std::uint16_t((window >> spare) & ((1u << layout.bits) - 1));
}

// Where sample `sample` goes among the four bytes of a pixel, or -1 when unused.
int SlotOf(const Layout& layout, int sample)
{
    if (sample < layout.colours)
        return sample;
    return sample == layout.alpha ? layout.colours : -1;
}

// One row of samples as the sample reader lays them out, in the four bytes
// of each pixel (grey, alpha / R, G, B, alpha / C, M, Y, K), to ARGB:
// premultiplied when the file's alpha is.
void SamplesToArgb(const std::uint8_t* pixel, QRgb* out, int width, const Layout& layout)
{
    for (int x = 0; x < width; ++x, pixel += 4) {
        if (layout.map[0]) { // a palette index, low byte first
            const int index = pixel[0] | pixel[1] << 8;
            out[x] = qRgb(layout.map[0][index] >> layout.mapShift, layout.map[1][index] >> layout.mapShift,
                layout.map[2][index] >> layout.mapShift);
            continue;
        }
        int red = pixel[0];
        int green = pixel[1];
        int blue = pixel[2];
        int alpha = 255;
        if (layout.colours == 1) {
            red = green = blue = layout.photometric == PHOTOMETRIC_MINISWHITE ? 255 - pixel[0] : pixel[0];
            if (layout.alpha >= 0)
                alpha = pixel[1];
        } else if (layout.colours == 4) { // the same sums libtiff does for 8-bit CMYK
            const int black = 255 - pixel[3];
            red = (255 - pixel[0]) * black / 255;
            green = (255 - pixel[1]) * black / 255;
            blue = (255 - pixel[2]) * black / 255;
        } else if (layout.alpha >= 0) {
            alpha = pixel[3];
        }
        if (layout.premultiplied) { // a colour above its alpha would overflow when drawn
            red = std::min(red, alpha);
            green = std::min(green, alpha);
            blue = std::min(blue, alpha);
        }
        out[x] = qRgba(red, green, blue, alpha);
    }
}

// Mirror as libtiff's RGBA interface does for the same orientation tag, so
// that both readers agree; neither turns the picture a quarter. Both readers
// read rows in the file's order, and the reduced picture is mirrored.
QImage Oriented(TIFF* tiff, QImage image)
{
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

// ---- Strips that end early -------------------------------------------------
// A strip whose data stops short (the file cut, or a codec's data ending
// before its last row) is drawn as far as it decodes; it ends the picture,
// and the rows that follow are white, as on a page the printer left
// unfinished. A picture whose first row does not decode is refused.

// The rows at the start of a strip that decode, found by asking for fewer:
// a codec that runs out of data fails only when asked for rows beyond it.
std::uint32_t StripRowsThatDecode(TIFF* tiff, std::uint32_t top, std::uint16_t sample, std::uint8_t* chunk,
    tmsize_t rowBytes, std::uint32_t rows)
{
    const std::uint32_t strip = TIFFComputeStrip(tiff, top, sample);
    const auto decodes = [&](std::uint32_t count) {
        return TIFFReadEncodedStrip(tiff, strip, chunk, tmsize_t(count) * rowBytes)
            >= tmsize_t(count) * rowBytes;
    };
    std::uint32_t good = 0; // decodes
    std::uint32_t bad = rows; // does not
    while (bad - good > 1) {
        const std::uint32_t middle = good + (bad - good) / 2;
        (decodes(middle) ? good : bad) = middle;
    }
    // The chunk holds the last count asked for.
    if (good > 0 && !decodes(good))
        return 0;
    return good;
}

void AddBlankRows(RowReducer& reducer, std::vector<QRgb>& row, std::uint32_t count)
{
    std::fill(row.begin(), row.end(), qRgb(255, 255, 255));
    for (std::uint32_t r = 0; r < count; ++r)
        reducer.addRow(row.data());
}

// Reads the strips or tiles one band of rows at a time into the four sample
// bytes of each pixel, turns each row into colours and hands it to the reducer.
QImage ReadSamples(TIFF* tiff, const Layout& layout, QSize target, std::stop_token stop)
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
    const std::int64_t bandBytes = std::int64_t(layout.width) * 4 * std::min(chunkHeight, layout.height);
    if (chunkWidth == 0 || chunkHeight == 0 || chunkBytes <= 0 || rowBytes <= 0
        || chunkBytes + bandBytes > 4 * MaxWholeDecodeBytes)
        return {};
    const std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[chunkBytes]);
    const std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[bandBytes]);
    std::vector<QRgb> row(layout.width);
    RowReducer reducer(QSize(int(layout.width), int(layout.height)), target, stop);
    if (!chunk || !band || !reducer.isValid())
        return {};

    const int planes = layout.planar ? layout.samples : 1;
    const int samplesInPlane = layout.planar ? 1 : layout.samples;
    std::uint32_t ended = layout.height; // the first row missing from the file
    // Only the samples that make the colour are read; a file may carry many more.
    const int usedSamples = std::min<int>(layout.samples, std::max(layout.colours, layout.alpha + 1));
    for (std::uint32_t top = 0; top < layout.height && ended == layout.height; top += chunkHeight) {
        const std::uint32_t rows = std::min(chunkHeight, layout.height - top);
        std::uint32_t whole = rows; // rows every plane of the band holds
        std::memset(band.get(), 0, std::size_t(bandBytes));
        for (int plane = 0; plane < std::min(planes, usedSamples); ++plane) {
            if (layout.planar && SlotOf(layout, plane) < 0)
                continue;
            for (std::uint32_t left = 0; left < layout.width; left += chunkWidth) {
                // A band of wide tiles or of many planes is long to read before its rows reach the reducer.
                ThrowIfCancelled(stop);
                const auto sample = static_cast<std::uint16_t>(plane);
                const tmsize_t read = tiled
                    ? TIFFReadEncodedTile(
                        tiff, TIFFComputeTile(tiff, left, top, 0, sample), chunk.get(), chunkBytes)
                    : TIFFReadEncodedStrip(
                        tiff, TIFFComputeStrip(tiff, top, sample), chunk.get(), chunkBytes);
                const std::uint32_t columns = std::min(chunkWidth, layout.width - left);
                if (read < 0 || read / rowBytes < tmsize_t(rows)) {
                    // A tiled picture has no rows of its own to stop at.
                    whole = tiled ? 0
                                  : std::min(whole,
                                      StripRowsThatDecode(tiff, top, sample, chunk.get(), rowBytes, rows));
                    if (top == 0 && whole == 0)
                        return {};
                    ended = top + whole;
                }
                for (std::uint32_t r = 0; r < std::min(rows, whole); ++r) {
                    const std::uint8_t* in = chunk.get() + r * rowBytes;
                    std::uint8_t* out = band.get() + (std::size_t(r) * layout.width + left) * 4;
                    for (std::uint32_t c = 0; c < columns; ++c) {
                        std::uint8_t* pixel = out + std::size_t(c) * 4;
                        if (layout.map[0]) {
                            const std::uint16_t index = IndexAt(in, std::int64_t(c) * samplesInPlane, layout);
                            pixel[0] = std::uint8_t(index);
                            pixel[1] = std::uint8_t(index >> 8);
                            continue;
                        }
                        for (int s = 0; s < std::min(samplesInPlane, usedSamples); ++s) {
                            const int slot = SlotOf(layout, layout.planar ? plane : s);
                            if (slot >= 0)
                                pixel[slot] = SampleAt(in, std::int64_t(c) * samplesInPlane + s, layout);
                        }
                    }
                }
            }
        }
        for (std::uint32_t r = 0; r < std::min(rows, whole); ++r) {
            SamplesToArgb(
                band.get() + std::size_t(r) * layout.width * 4, row.data(), int(layout.width), layout);
            if (layout.premultiplied)
                reducer.addPremultipliedRow(row.data());
            else
                reducer.addRow(row.data());
        }
    }
    AddBlankRows(reducer, row, layout.height - ended);
    return Oriented(tiff, reducer.take());
}

// ---- libtiff's RGBA interface ---------------------------------------------

struct EndRgba {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// Reads one band of rows at a time, a strip's or a tile row's worth, as
// libtiff converts them, and hands each row to the reducer.
QImage ReadRgba(TIFF* tiff, const Layout& layout, QSize target, std::stop_token stop)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return {};
    TIFFRGBAImage image {};
    // Stop at the first damaged strip: a picture with holes is not the file.
    // What is drawn of a strip cut short is found below.
    if (!TIFFRGBAImageBegin(&image, tiff, 1, message))
        return {};
    const std::unique_ptr<TIFFRGBAImage, EndRgba> end(&image);
    // Rows in the file's own order; Oriented() mirrors the result.
    image.req_orientation = image.orientation;

    std::uint32_t band = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    // A strip larger than a band may hold is read part by part, which costs
    // libtiff a decoding from the strip's start each time; a multiple of four
    // rows keeps subsampled colour whole.
    const std::uint32_t mostRows = std::max<std::uint32_t>(
        4, std::uint32_t(MaxWholeDecodeBytes / 4 / std::max<std::uint32_t>(layout.width, 1)) / 4 * 4);
    band = std::clamp<std::uint32_t>(band, 1, std::min(mostRows, layout.height));

    std::vector<std::uint32_t> raster;
    std::vector<QRgb> row(layout.width);
    RowReducer reducer(QSize(int(layout.width), int(layout.height)), target, std::move(stop));
    if (!reducer.isValid())
        return {};
    raster.resize(std::size_t(layout.width) * band);
    std::uint32_t ended = layout.height; // the first row missing from the file
    const auto decodes = [&](std::uint32_t count) {
        return TIFFRGBAImageGet(&image, raster.data(), layout.width, count) != 0;
    };
    for (std::uint32_t top = 0; top < layout.height && ended == layout.height; top += band) {
        std::uint32_t rows = std::min(band, layout.height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!decodes(rows)) {
            // A tiled picture has no rows of its own to stop at.
            std::uint32_t good = 0;
            for (std::uint32_t bad = rows; !TIFFIsTiled(tiff) && bad - good > 1;) {
                const std::uint32_t middle = good + (bad - good) / 2;
                (decodes(middle) ? good : bad) = middle;
            }
            if (good > 0 && !decodes(good)) // the raster holds the last count asked for
                good = 0;
            if (top == 0 && good == 0)
                return {};
            rows = good;
            ended = top + good;
        }
        // Premultiplied, red in the lowest byte of each word.
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t* in = raster.data() + std::size_t(r) * layout.width;
            for (std::uint32_t x = 0; x < layout.width; ++x)
                row[x] = qRgba(TIFFGetR(in[x]), TIFFGetG(in[x]), TIFFGetB(in[x]), TIFFGetA(in[x]));
            reducer.addPremultipliedRow(row.data());
        }
    }
    AddBlankRows(reducer, row, layout.height - ended);
    return Oriented(tiff, reducer.take());
}

} // namespace

QImage TiffImage(QIODevice& device, QSize drawn, QSize* natural, std::stop_token stop)
{
    // Bytes already in memory serve as libtiff's mapping of the file. A file
    // is read as it goes, unless it is tiled: libtiff reads uncompressed
    // tiles only from a mapping, so a tiled file is mapped.
    MemoryFile memory;
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        memory.bytes = buffer->data();
    } else if (auto* file = qobject_cast<QFile*>(&device)) {
        const TiffHandle probe = OpenTiff(device);
        if (probe && TIFFIsTiled(probe.get())) {
            if (const uchar* mapped = file->map(0, file->size()))
                memory.bytes = QByteArrayView(mapped, file->size());
        }
        device.seek(0);
    }
    int complaints = 0;
    const TiffHandle tiff
        = memory.bytes.isEmpty() ? OpenTiff(device, &complaints) : OpenTiff(memory, &complaints);
    if (!tiff)
        return {};

    Layout layout;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &layout.width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &layout.height))
        return {};
    if (!FitsNaturalLimit(layout.width, layout.height))
        return {};
    const QSize target = DecodeSize(QSize(int(layout.width), int(layout.height)), drawn);
    if (natural)
        *natural = QSize(int(layout.width), int(layout.height));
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
    if (layout.bits == 1 && layout.samples == 1)
        ChooseFaxCoding(tiff.get(), complaints, stop);
    if (IsLogLuminance(tiff.get(), layout)) {
        // The tags give the codec's own samples (16-bit signed, or floats);
        // libtiff's RGBA interface asks it for 8-bit colour instead.
        TIFFSetField(tiff.get(), TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_8BIT);
        return ReadRgba(tiff.get(), layout, target, std::move(stop));
    }
    if (!NeedsSampleReader(layout))
        return ReadRgba(tiff.get(), layout, target, std::move(stop));

    switch (layout.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: layout.colours = 1; break;
    case PHOTOMETRIC_RGB: layout.colours = 3; break;
    case PHOTOMETRIC_SEPARATED: layout.colours = inks == INKSET_CMYK ? 4 : 0; break;
    case PHOTOMETRIC_PALETTE: layout.colours = 1; break;
    default: layout.colours = 0; break;
    }
    if (IsWidePalette(layout) && layout.bits <= 16) {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            layout.map[0] = red;
            layout.map[1] = green;
            layout.map[2] = blue;
            // libtiff's own test for a map written with 8-bit values.
            const std::size_t entries = std::size_t(1) << layout.bits;
            const bool eightBit = std::all_of(red, red + entries, [](std::uint16_t v) { return v < 256; })
                && std::all_of(green, green + entries, [](std::uint16_t v) { return v < 256; })
                && std::all_of(blue, blue + entries, [](std::uint16_t v) { return v < 256; });
            layout.mapShift = eightBit ? 0 : 8;
        }
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (layout.colours != 4 && !IsWidePalette(layout) && layout.samples > layout.colours
        && TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0
        && extraTypes
        && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout.alpha = layout.colours;
        layout.premultiplied = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (!SampleReaderReads(layout))
        return {};
    return ReadSamples(tiff.get(), layout, target, std::move(stop));
}

namespace {

// A file held whole is mended first where other readers read past a fault.
Picture DecodeTiffBytes(const QByteArray& bytes, QSize drawn, const std::stop_token& stop)
{
    QBuffer buffer;
    buffer.setData(WithStripsInsideTheFile(WithBitsPerSampleAgreeing(bytes)));
    buffer.open(QIODevice::ReadOnly);
    QSize natural;
    QImage image = TiffImage(buffer, drawn, &natural, stop);
    return RasterPicture(std::move(image), drawn, stop, natural);
}

} // namespace

namespace formats {

// Read from the file as it is decoded only when it is too large to hold
// whole: libtiff reads some kinds only from memory.
const PictureFormat Tiff {.check = TiffHoldsItsStrips,
    .rows = TiffImage,
    .streamedFrom = MaxWholeDecodeBytes + 1,
    .whole = DecodeTiffBytes,
    .beforeApplication = true};

} // namespace formats

} // namespace nerumbo::picture
