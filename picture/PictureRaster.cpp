// Structure checks for the raster formats, and the rewrites that let Qt's
// readers decode what they would refuse.

#include "PictureFormats.h"

#include <QtEndian>

#include <algorithm>
#include <climits>

namespace nerumbo::picture {

namespace {

constexpr std::uint32_t BmpRgb = 0;
constexpr std::uint32_t BmpRle8 = 1;
constexpr std::uint32_t BmpRle4 = 2;
constexpr std::uint32_t BmpBitfields = 3;

// Walks an RLE4/RLE8 stream and tells whether it ends (end of bitmap, or all
// rows done) before the file does. Qt's reader stops quietly at the end of the
// file and leaves the missing rows black.
bool RleStreamComplete(
    const ByteReader& in, std::int64_t pos, std::int64_t width, std::int64_t height, bool fourBits)
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (y < height) {
        const auto first = in.u8(pos);
        const auto second = in.u8(pos + 1);
        if (!first || !second)
            return false;
        pos += 2;
        if (*first != 0) { // a run of one colour
            x += *first;
            continue;
        }
        switch (*second) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // move right and down
            const auto dx = in.u8(pos);
            const auto dy = in.u8(pos + 1);
            if (!dx || !dy)
                return false;
            pos += 2;
            x = std::min(x + *dx, width - 1);
            y = std::min(y + *dy, height - 1);
            break;
        }
        default: { // literal pixels, padded to a 16-bit boundary
            const std::int64_t count = *second;
            std::int64_t bytes = fourBits ? (count + 1) / 2 : count;
            bytes += bytes % 2;
            if (!in.has(pos, bytes))
                return false;
            pos += bytes;
            x += count;
            break;
        }
        }
    }
    return true;
}

// Rejects a TIFF value type that is not an integer offset or count.
std::optional<int> TiffIntegerSize(std::uint16_t type)
{
    switch (type) {
    case 3: return 2; // SHORT
    case 4: return 4; // LONG
    case 13: return 4; // IFD
    case 16: return 8; // LONG8 (BigTIFF)
    default: return std::nullopt;
    }
}

struct TiffArray {
    std::int64_t offset = 0; // where the values are
    std::uint64_t count = 0;
    int valueSize = 0;
};

} // namespace

bool BmpHoldsItsPixels(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const auto offBits = in.u32(10);
    const auto headerSize = in.u32(14);
    if (!offBits || !headerSize)
        return false;
    // The header sizes Qt reads: OS/2 core, Windows info, OS/2 2.x, v4 and v5;
    // and the info header with its colour masks inside (52 and 56 bytes), which
    // BmpForQt rewrites as a v4 header.
    if (*headerSize != 12 && *headerSize != 40 && *headerSize != 52 && *headerSize != 56 && *headerSize != 64
        && *headerSize != 108 && *headerSize != 124)
        return false;
    if (!in.has(14, *headerSize))
        return false;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BmpRgb;
    std::uint32_t colorsUsed = 0;
    if (*headerSize == 12) {
        width = *in.s16(18);
        height = *in.s16(20);
        planes = *in.u16(22);
        bitCount = *in.u16(24);
    } else {
        width = *in.s32(18);
        height = *in.s32(22);
        planes = *in.u16(26);
        bitCount = *in.u16(28);
        compression = *in.u32(30);
        colorsUsed = *in.u32(46);
    }

    if (planes != 1)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    const bool compressionFits = compression == BmpRgb || (bitCount == 4 && compression == BmpRle4)
        || (bitCount == 8 && compression == BmpRle8)
        || ((bitCount == 16 || bitCount == 32) && compression == BmpBitfields);
    if (!compressionFits)
        return false;
    if (width <= 0 || height == 0 || height == INT_MIN)
        return false;
    const std::int64_t rows = height < 0 ? -height : height;
    // Memory of the decoded image: 32-bit for 16 to 32 bpp, 8-bit indexed for 4 and 8, 1-bit for 1.
    const std::int64_t decodedWidth = bitCount >= 16 ? width
        : bitCount >= 4                              ? (width + 3) / 4
                                                     : (width + 127) / 128;
    if (!FitsMemoryLimit(decodedWidth, rows))
        return false;

    std::int64_t pos = 14 + *headerSize;
    if (compression == BmpBitfields && (*headerSize == 40 || *headerSize == 64))
        pos += 12; // the three colour masks follow a header without them
    if (bitCount <= 8) {
        const std::int64_t colors = colorsUsed != 0 ? colorsUsed : (1 << bitCount);
        if (colors > 256)
            return false;
        pos += colors * (*headerSize == 12 ? 3 : 4);
    }
    // The colour table must be followed by something, as Qt's reader requires.
    if (!in.has(pos, 1))
        return false;
    const std::int64_t dataStart = std::max<std::int64_t>(pos, *offBits);

    if (compression == BmpRle4 || compression == BmpRle8)
        return RleStreamComplete(in, dataStart, width, rows, compression == BmpRle4);
    const std::int64_t stride = (width * bitCount + 31) / 32 * 4;
    return in.has(dataStart, stride * rows);
}

bool GifHoldsFirstFrame(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const QByteArrayView signature = bytes.first(std::min<qsizetype>(6, bytes.size()));
    if (signature != QByteArrayView("GIF87a") && signature != QByteArrayView("GIF89a"))
        return false;
    const auto screenFlags = in.u8(10);
    if (!screenFlags)
        return false;
    std::int64_t pos = 13;
    if (*screenFlags & 0x80)
        pos += 3 * (std::int64_t(1) << ((*screenFlags & 7) + 1));

    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    const auto skipSubBlocks = [&in](std::int64_t& at) {
        for (;;) {
            const auto length = in.u8(at);
            if (!length)
                return false;
            ++at;
            if (*length == 0)
                return true;
            at += *length;
        }
    };

    for (;;) {
        const auto introducer = in.u8(pos);
        if (!introducer)
            return false;
        ++pos;
        if (*introducer == 0x21) { // extension: label, then sub-blocks
            ++pos;
            if (!skipSubBlocks(pos))
                return false;
        } else if (*introducer == 0x2C) { // image descriptor
            const auto imageFlags = in.u8(pos + 8);
            if (!imageFlags)
                return false;
            pos += 9;
            if (*imageFlags & 0x80)
                pos += 3 * (std::int64_t(1) << ((*imageFlags & 7) + 1));
            if (!in.u8(pos)) // LZW code size
                return false;
            ++pos;
            return skipSubBlocks(pos);
        } else {
            return false; // trailer before any image, or garbage
        }
    }
}

std::vector<IconEntry> IconEntriesBestFirst(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const auto reserved = in.u16(0);
    const auto type = in.u16(2);
    const auto count = in.u16(4);
    if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0)
        return {};
    if (!in.has(6, std::int64_t(*count) * 16))
        return {};

    static constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
    std::vector<IconEntry> entries;
    for (int i = 0; i < *count; ++i) {
        const std::int64_t at = 6 + std::int64_t(i) * 16;
        const std::uint32_t length = *in.u32(at + 8);
        const std::uint32_t offset = *in.u32(at + 12);
        if (length == 0 || !in.has(offset, length))
            continue;
        // The size Qt's reader will give it: a PNG's own, or the directory's
        // for a bitmap (0 meaning 256 or more, then the bitmap header's).
        std::int64_t width = *in.u8(at);
        std::int64_t height = *in.u8(at + 1);
        if (length >= 24 && bytes.sliced(offset, 8) == QByteArrayView(pngSignature, 8)) {
            const ByteReader png(bytes.sliced(offset, length), true);
            width = *png.u32(16);
            height = *png.u32(20);
        } else if (length >= 12) {
            if (width == 0)
                width = in.s32(offset + 4).value_or(0);
            if (height == 0)
                height = in.s32(offset + 8).value_or(0) / 2;
        }
        if (!FitsMemoryLimit(width, height))
            continue;
        entries.push_back({i, width * height});
    }
    // Equal sizes keep the directory's order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const IconEntry& a, const IconEntry& b) { return a.area > b.area; });
    return entries;
}

bool IcoHoldsItsEntries(QByteArrayView bytes)
{
    // One whole entry is enough: the decoder skips the others.
    return !IconEntriesBestFirst(bytes).empty();
}

QByteArray BmpForQt(const QByteArray& bytes)
{
    const ByteReader in(bytes);
    const auto headerSize = in.u32(14);
    const auto offBits = in.u32(10);
    if (!headerSize || !offBits || (*headerSize != 52 && *headerSize != 56) || !in.has(14, *headerSize))
        return bytes;
    // The 52- and 56-byte headers are the 40-byte one followed by the red,
    // green, blue (and alpha) masks; so is the start of the 108-byte v4
    // header, which goes on with a colour space Qt does not use.
    constexpr std::uint32_t v4Size = 108;
    const qsizetype headerEnd = 14 + *headerSize;
    const auto grown = static_cast<std::uint32_t>(v4Size - *headerSize);
    QByteArray out;
    out.reserve(bytes.size() + grown);
    out.append(bytes.first(headerEnd));
    if (*headerSize == 52)
        out.append(4, '\0'); // no alpha mask
    out.append("BGRs", 4); // sRGB
    out.append(36 + 12, '\0'); // end points and gammas
    out.append(bytes.sliced(headerEnd));
    qToLittleEndian<std::uint32_t>(v4Size, out.data() + 14);
    if (*offBits >= headerEnd) // the pixels moved with everything after the header
        qToLittleEndian<std::uint32_t>(*offBits + grown, out.data() + 10);
    return out;
}

bool PngChunksFitFile(QByteArrayView bytes)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.first(8) != QByteArrayView(signature, 8))
        return false;
    const ByteReader in(bytes, true);
    std::int64_t pos = 8;
    // Length, type, data and CRC, up to the end chunk (whose CRC some
    // writers leave out, and which holds nothing to allocate).
    while (in.has(pos, 8)) {
        if (bytes.sliced(pos + 4, 4) == QByteArrayView("IEND"))
            return true;
        const std::int64_t length = *in.u32(pos);
        if (!in.has(pos, 12 + length))
            return false;
        pos += 12 + length;
    }
    return true; // a few bytes short of a chunk: Qt's reader judges that ending
}

bool TiffHoldsItsStrips(QByteArrayView bytes)
{
    if (bytes.size() < 8)
        return false;
    bool bigEndian = false;
    if (bytes[0] == 'I' && bytes[1] == 'I')
        bigEndian = false;
    else if (bytes[0] == 'M' && bytes[1] == 'M')
        bigEndian = true;
    else
        return false;
    const ByteReader in(bytes, bigEndian);
    const auto magic = in.u16(2);
    if (!magic || (*magic != 42 && *magic != 43))
        return false;
    const bool big = *magic == 43;

    std::uint64_t directory = 0;
    if (big) {
        const auto offsetSize = in.u16(4);
        const auto first = in.u64(8);
        if (!offsetSize || *offsetSize != 8 || !first)
            return false;
        directory = *first;
    } else {
        directory = *in.u32(4);
    }
    if (directory > std::uint64_t(bytes.size()))
        return false;
    const std::int64_t ifd = static_cast<std::int64_t>(directory);

    const int entrySize = big ? 20 : 12;
    const int countSize = big ? 8 : 2;
    const auto entriesRaw = big ? in.u64(ifd) : std::optional<std::uint64_t>(in.u16(ifd).value_or(0));
    if (!entriesRaw || *entriesRaw == 0 || *entriesRaw > std::uint64_t(bytes.size()))
        return false;
    const std::int64_t entries = static_cast<std::int64_t>(*entriesRaw);
    if (!in.has(ifd + countSize, entries * entrySize))
        return false;

    std::optional<TiffArray> offsets;
    std::optional<TiffArray> counts;
    for (std::int64_t i = 0; i < entries; ++i) {
        const std::int64_t entry = ifd + countSize + i * entrySize;
        const std::uint16_t tag = *in.u16(entry);
        if (tag != 273 && tag != 279 && tag != 324 && tag != 325)
            continue;
        const auto valueSize = TiffIntegerSize(*in.u16(entry + 2));
        if (!valueSize)
            return false;
        TiffArray array;
        array.valueSize = *valueSize;
        array.count = big ? *in.u64(entry + 4) : *in.u32(entry + 4);
        if (array.count == 0 || array.count > std::uint64_t(bytes.size()))
            return false;
        const std::int64_t total = static_cast<std::int64_t>(array.count) * array.valueSize;
        const int inlineSize = big ? 8 : 4;
        const std::int64_t valueField = entry + (big ? 12 : 8);
        if (total <= inlineSize) {
            array.offset = valueField;
        } else {
            const std::uint64_t at = big ? *in.u64(valueField) : *in.u32(valueField);
            if (at > std::uint64_t(bytes.size()))
                return false;
            array.offset = static_cast<std::int64_t>(at);
        }
        if (!in.has(array.offset, total))
            return false;
        if (tag == 273 || tag == 324)
            offsets = array;
        else
            counts = array;
    }
    if (!offsets)
        return false;

    const auto valueAt = [&in](const TiffArray& array, std::uint64_t index) -> std::uint64_t {
        const std::int64_t at = array.offset + static_cast<std::int64_t>(index) * array.valueSize;
        switch (array.valueSize) {
        case 2: return *in.u16(at);
        case 4: return *in.u32(at);
        default: return *in.u64(at);
        }
    };
    // Without byte counts libtiff works them out itself; the strips must at least start inside the file.
    if (counts && counts->count != offsets->count)
        return false;
    for (std::uint64_t i = 0; i < offsets->count; ++i) {
        const std::uint64_t start = valueAt(*offsets, i);
        const std::uint64_t length = counts ? valueAt(*counts, i) : 1;
        if (start > std::uint64_t(bytes.size()) || length > std::uint64_t(bytes.size()) - start)
            return false;
    }
    return true;
}

} // namespace nerumbo::picture
