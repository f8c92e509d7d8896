// Windows and OS/2 bitmaps, read row by row from the file and reduced as
// they are read: every header size (OS/2 core, Windows info with or without
// its masks, OS/2 2.x, v4, v5), 1, 2, 4 and 8 bits through a colour table,
// 16 and 32 bits through masks, 24 bits, run-length data of 4, 8 and 24 bits,
// rows stored bottom up or top down.
//
// Uncompressed rows are read one at a time where they lie in the file; a
// run-length stream is read whole (it is small beside what it draws) and
// walked twice, once to find where each row starts and once to draw the
// rows in the order the picture needs them.

#include "ByteReader.h"
#include "DecodeCancelled.h"
#include "FormatList.h"
#include "Limits.h"
#include "RowReducer.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <utility>
#include <vector>

namespace nerumbo::picture {

namespace {

constexpr std::uint32_t BmpRgb = 0;
constexpr std::uint32_t BmpRle8 = 1;
constexpr std::uint32_t BmpRle4 = 2;
constexpr std::uint32_t BmpBitfields = 3;
constexpr std::uint32_t BmpRle24 = 4; // OS/2's; Windows gives 4 to embedded JPEG, which is not read

constexpr std::int64_t FileHeaderSize = 14;
// The most pixels a bitmap may have: a run-length stream can claim many
// from few bytes, and each costs time even when nothing is drawn there.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;
// Run-length data: pixels a picture may claim whatever its stream, and per
// byte of stream beyond that (a run of one colour draws 255 from 2 bytes,
// an empty row takes 2 bytes whatever its width).
constexpr std::int64_t MaxSparsePixels = std::int64_t(1) << 22;
constexpr std::int64_t RunPixelsPerByte = 64;

// One colour channel of a pixel given by a mask: where it lies and how wide.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit Channel(std::uint32_t m = 0)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , maximum(m ? m >> shift : 0)
    {
    }
    int operator()(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        const std::uint64_t value = (pixel & mask) >> shift;
        return int((value * 255 + maximum / 2) / maximum);
    }
};

struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, whatever their order
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = BmpRgb;
    std::array<QRgb, 256> palette {};
    Channel red, green, blue, alpha;
    std::int64_t dataStart = 0;
    std::int64_t stride = 0; // bytes per stored row when uncompressed

    bool runLength() const
    {
        return compression == BmpRle8 || compression == BmpRle4 || compression == BmpRle24;
    }
};

std::optional<BmpLayout> ReadLayout(QIODevice& file)
{
    // Headers, masks and colour table lie in the first few hundred bytes.
    const QByteArray head = file.read(FileHeaderSize + 124 + 16 + std::int64_t {256} * 4);
    const ByteReader in(head);
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const auto offBits = in.tryU32(10);
    const auto headerSize = in.tryU32(14);
    if (!offBits || !headerSize)
        return std::nullopt;
    if (*headerSize != 12 && *headerSize != 40 && *headerSize != 52 && *headerSize != 56 && *headerSize != 64
        && *headerSize != 108 && *headerSize != 124)
        return std::nullopt;
    if (!in.has(FileHeaderSize, *headerSize))
        return std::nullopt;

    BmpLayout layout;
    std::uint16_t planes = 0;
    std::uint32_t colorsUsed = 0;
    constexpr std::int64_t info = FileHeaderSize;
    if (*headerSize == 12) {
        layout.width = in.u16(info + 4);
        layout.height = in.u16(info + 6);
        planes = in.u16(info + 8);
        layout.bits = in.u16(info + 10);
    } else {
        layout.width = in.s32(info + 4);
        const std::int64_t height = in.s32(info + 8);
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        planes = in.u16(info + 12);
        layout.bits = in.u16(info + 14);
        layout.compression = in.u32(info + 16);
        colorsUsed = in.u32(info + 32);
    }
    const int bits = layout.bits;
    if (planes != 1 || layout.width <= 0 || layout.height <= 0 || layout.width > INT_MAX
        || layout.height > INT_MAX || layout.width * layout.height > MaxPixels)
        return std::nullopt;
    const bool masked = layout.compression == BmpBitfields;
    bool fits = false;
    switch (layout.compression) {
    case BmpRgb:
        fits = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        break;
    case BmpRle8: fits = bits == 8; break;
    case BmpRle4: fits = bits == 4; break;
    case BmpRle24: fits = bits == 24; break;
    case BmpBitfields: fits = bits == 16 || bits == 32; break;
    default: break;
    }
    if (!fits)
        return std::nullopt;

    std::int64_t pos = FileHeaderSize + *headerSize;
    if (masked) {
        // The masks are in the header from 52 bytes on (alpha from 56);
        // after the 40-byte one (and OS/2's 64) they follow it.
        const bool inHeader = *headerSize >= 52 && *headerSize != 64;
        const std::int64_t at = inHeader ? info + 40 : pos;
        const bool withAlpha = inHeader && *headerSize >= 56;
        if (!in.has(at, withAlpha ? 16 : 12))
            return std::nullopt;
        layout.red = Channel(in.u32(at));
        layout.green = Channel(in.u32(at + 4));
        layout.blue = Channel(in.u32(at + 8));
        if (withAlpha)
            layout.alpha = Channel(in.u32(at + 12));
        if (!inHeader)
            pos += withAlpha ? 16 : 12;
    } else if (bits == 16) {
        layout.red = Channel(0x7C00);
        layout.green = Channel(0x03E0);
        layout.blue = Channel(0x001F);
    } else {
        layout.red = Channel(0x00FF0000);
        layout.green = Channel(0x0000FF00);
        layout.blue = Channel(0x000000FF);
        // A v4 or v5 header may give 32-bit pixels an alpha byte.
        if (bits == 32 && *headerSize >= 108 && in.u32(info + 52) == 0xFF000000)
            layout.alpha = Channel(0xFF000000);
    }

    layout.palette.fill(qRgb(0, 0, 0));
    if (bits <= 8) {
        const std::int64_t colors = colorsUsed != 0 ? colorsUsed : (std::int64_t(1) << bits);
        if (colors > 256)
            return std::nullopt;
        const int entry = *headerSize == 12 ? 3 : 4;
        if (!in.has(pos, colors * entry))
            return std::nullopt;
        for (std::int64_t i = 0; i < colors; ++i) {
            const std::int64_t at = pos + i * entry;
            layout.palette[std::size_t(i)] = qRgb(in.u8(at + 2), in.u8(at + 1), in.u8(at));
        }
        pos += colors * entry;
    }
    // Pixels the header places inside the table start after it.
    layout.dataStart = std::max<std::int64_t>(pos, *offBits);
    layout.stride = (layout.width * bits + 31) / 32 * 4;
    return layout;
}

// ---- Uncompressed rows ----------------------------------------------------

// One stored row to colours.
void RowToArgb(const BmpLayout& layout, const std::uint8_t* in, QRgb* out)
{
    const auto width = layout.width;
    switch (layout.bits) {
    case 1:
    case 2:
    case 4: {
        const int bits = layout.bits;
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (std::int64_t x = 0; x < width; ++x) {
            const int shift = 8 - bits * int(x % perByte + 1);
            out[x] = layout.palette[std::size_t((in[x / perByte] >> shift) & mask)];
        }
        break;
    }
    case 8:
        for (std::int64_t x = 0; x < width; ++x)
            out[x] = layout.palette[in[x]];
        break;
    case 24:
        for (std::int64_t x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
        break;
    default: { // 16 and 32 bits, through the masks
        const bool wide = layout.bits == 32;
        const bool withAlpha = layout.alpha.maximum != 0;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = wide ? qFromLittleEndian<std::uint32_t>(in + 4 * x)
                                             : qFromLittleEndian<std::uint16_t>(in + 2 * x);
            out[x] = qRgba(layout.red(pixel), layout.green(pixel), layout.blue(pixel),
                withAlpha ? layout.alpha(pixel) : 255);
        }
        break;
    }
    }
}

bool HoldsRows(QIODevice& file, const BmpLayout& layout)
{
    return layout.dataStart <= file.size() && layout.stride * layout.height <= file.size() - layout.dataStart;
}

bool ReadUncompressed(QIODevice& file, const BmpLayout& layout, RowReducer& reducer)
{
    QByteArray stored(layout.stride, Qt::Uninitialized);
    std::vector<QRgb> row(std::size_t(layout.width));
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::int64_t fileRow = layout.topDown ? y : layout.height - 1 - y;
        if (!file.seek(layout.dataStart + fileRow * layout.stride)
            || file.read(stored.data(), layout.stride) != layout.stride)
            return false;
        RowToArgb(layout, reinterpret_cast<const std::uint8_t*>(stored.constData()), row.data());
        reducer.addRow(row.data());
    }
    return true;
}

// ---- Run-length rows ------------------------------------------------------

// Where a stored row's drawing starts in the stream: at `pos`, from column
// `x`; a row that a jump or the end of the bitmap passed over has none.
struct RowStart {
    std::int64_t pos = -1;
    std::int64_t x = 0;
};

enum class RowEnd { Line, Bitmap, Jump, Broken };

struct RleRow {
    RowEnd end = RowEnd::Broken;
    std::int64_t pos = 0; // after the code that ended the row
    std::int64_t x = 0; // the column a jump leads to
    std::int64_t rowsDown = 0; // how many rows a jump goes on
};

// Decodes one stored row from `start`, writing colours into `out` when it
// is given (pixels past the row's width are dropped).
RleRow DecodeRleRow(const BmpLayout& layout, const ByteReader& in, RowStart start, QRgb* out)
{
    const int pixelBytes = layout.compression == BmpRle24 ? 3 : 1;
    const bool nibbles = layout.compression == BmpRle4;
    const auto colourAt = [&](std::int64_t at) {
        return pixelBytes == 3 ? qRgb(in.u8(at + 2), in.u8(at + 1), in.u8(at)) : layout.palette[in.u8(at)];
    };
    std::int64_t pos = start.pos;
    std::int64_t x = start.x;
    const auto put = [&](std::int64_t at, QRgb colour) {
        if (out && at < layout.width)
            out[at] = colour;
    };
    for (;;) {
        const auto count = in.tryU8(pos);
        const auto code = in.tryU8(pos + 1);
        if (!count || !code)
            return {};
        pos += 2;
        if (*count != 0) { // a run: one colour, or two alternating nibbles
            if (pixelBytes == 3) {
                if (!in.has(pos - 1, 3))
                    return {};
                const QRgb colour = colourAt(pos - 1);
                pos += 2; // the colour took the code byte and the two after it
                if (out)
                    for (int i = 0; i < *count; ++i)
                        put(x + i, colour);
            } else if (out) {
                const QRgb first = layout.palette[nibbles ? *code >> 4 : *code];
                const QRgb second = layout.palette[nibbles ? *code & 0x0F : *code];
                for (int i = 0; i < *count; ++i)
                    put(x + i, i % 2 ? second : first);
            }
            x += *count;
            continue;
        }
        switch (*code) {
        case 0: return {RowEnd::Line, pos, 0, 0};
        case 1: return {RowEnd::Bitmap, pos, 0, 0};
        case 2: {
            const auto dx = in.tryU8(pos);
            const auto dy = in.tryU8(pos + 1);
            if (!dx || !dy)
                return {};
            pos += 2;
            x += *dx;
            if (*dy != 0)
                return {RowEnd::Jump, pos, x, *dy};
            break;
        }
        default: { // literal pixels, padded to a 16-bit boundary
            const std::int64_t literal = *code;
            std::int64_t bytes = nibbles ? (literal + 1) / 2 : literal * pixelBytes;
            if (!in.has(pos, bytes))
                return {};
            if (out) {
                for (std::int64_t i = 0; i < literal; ++i) {
                    if (nibbles) {
                        const std::uint8_t pair = in.u8(pos + i / 2);
                        put(x + i, layout.palette[i % 2 ? pair & 0x0F : pair >> 4]);
                    } else {
                        put(x + i, colourAt(pos + i * pixelBytes));
                    }
                }
            }
            bytes += bytes % 2;
            pos += bytes;
            x += literal;
            break;
        }
        }
    }
}

// The run-length stream, and where each stored row starts in it; nullopt
// when the stream cannot draw the picture.
struct RunLength {
    QByteArray stream;
    std::vector<RowStart> starts;
};

std::optional<RunLength> ReadRunLength(QIODevice& file, const BmpLayout& layout, const std::stop_token& stop)
{
    if (layout.dataStart > file.size() || !file.seek(layout.dataStart))
        return std::nullopt;
    RunLength result;
    result.stream = file.readAll();
    const QByteArray& stream = result.stream;
    const ByteReader in(stream);
    // A few bytes of runs, jumps and ends of line may claim any size, and
    // every pixel claimed costs time: beyond a small picture, no more pixels
    // than the densest real stream draws.
    if (layout.width * layout.height
        > std::max<std::int64_t>(MaxSparsePixels, RunPixelsPerByte * stream.size()))
        return std::nullopt;

    // Where each stored row starts. The stream must reach the end of the
    // bitmap or of its last row: a file cut short is not shown with a hole.
    std::vector<RowStart>& starts = result.starts;
    starts.resize(std::size_t(layout.height));
    RowStart at {0, 0};
    for (std::int64_t row = 0; row < layout.height;) {
        // A pass over the whole stream before any row is drawn.
        ThrowIfCancelled(stop);
        starts[std::size_t(row)] = at;
        const RleRow decoded = DecodeRleRow(layout, in, at, nullptr);
        if (decoded.end == RowEnd::Broken)
            return std::nullopt;
        if (decoded.end == RowEnd::Bitmap)
            break;
        row += decoded.end == RowEnd::Jump ? decoded.rowsDown : 1;
        at = {decoded.pos, decoded.x};
    }
    return result;
}

void DrawRunLength(const BmpLayout& layout, const RunLength& data, RowReducer& reducer)
{
    const ByteReader in(data.stream);

    // Pixels the stream passes over take the table's first colour.
    const QRgb background = layout.compression == BmpRle24 ? qRgb(0, 0, 0) : layout.palette[0];
    std::vector<QRgb> row(std::size_t(layout.width));
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::int64_t stored = layout.topDown ? y : layout.height - 1 - y;
        std::fill(row.begin(), row.end(), background);
        const RowStart& start = data.starts[std::size_t(stored)];
        if (start.pos >= 0)
            DecodeRleRow(layout, in, start, row.data());
        reducer.addRow(row.data());
    }
}

} // namespace

QImage BmpImage(QIODevice& file, QSize drawn, QSize* naturalSize, std::stop_token stop)
{
    if (!file.seek(0))
        return {};
    const auto layout = ReadLayout(file);
    if (!layout)
        return {};
    // The pixels are found in the file before the picture is allocated.
    std::optional<RunLength> runLength;
    if (layout->runLength()) {
        runLength = ReadRunLength(file, *layout, stop);
        if (!runLength)
            return {};
    } else if (!HoldsRows(file, *layout)) {
        return {};
    }
    const QSize natural(int(layout->width), int(layout->height));
    RowReducer reducer(natural, DecodeSize(natural, drawn), std::move(stop));
    if (!reducer.isValid())
        return {};
    if (runLength)
        DrawRunLength(*layout, *runLength, reducer);
    else if (!ReadUncompressed(file, *layout, reducer))
        return {};
    // Callers that show the picture whole (the open dialog's preview) keep
    // its proportions from this, not from the reduced image.
    if (naturalSize)
        *naturalSize = natural;
    return reducer.take();
}

namespace formats {

const PictureFormat Bmp {.rows = BmpImage, .streamedFrom = 0, .beforeApplication = true};

} // namespace formats

} // namespace nerumbo::picture
