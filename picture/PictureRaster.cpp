// Structure checks for the raster formats that Qt's readers decode: they
// return half-decoded pictures from some truncated files without an error.

#include "PictureFormats.h"

#include <QtEndian>

#include <algorithm>
#include <climits>

namespace nerumbo::picture {

namespace {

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
