// The structure check of a TIFF file held in memory (every strip or tile it
// names starts inside the file) and the mends made to it before libtiff is
// given it, where other readers read past a fault.

#include "ByteReader.h"
#include "TiffDecoder.h"

#include <QtEndian>

#include <optional>

namespace nerumbo::picture {

namespace {

// Rejects a TIFF value type that is not an integer offset or count.
std::optional<int> TiffIntegerSize(std::uint16_t type)
{
    switch (type) {
    case 3: return 2; // SHORT
    case 4: // LONG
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

// Where the first directory keeps its strips' (or tiles') offsets and byte
// counts; nothing when the directory does not fit the file or names its
// strips with values of another kind.
struct StripArrays {
    bool bigEndian = false;
    TiffArray offsets;
    std::optional<TiffArray> counts; // libtiff works them out when there are none
};

std::optional<StripArrays> FindStripArrays(QByteArrayView bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    StripArrays found;
    if (bytes[0] == 'I' && bytes[1] == 'I')
        found.bigEndian = false;
    else if (bytes[0] == 'M' && bytes[1] == 'M')
        found.bigEndian = true;
    else
        return std::nullopt;
    const ByteReader in(bytes, found.bigEndian);
    const auto magic = in.tryU16(2);
    if (!magic || (*magic != 42 && *magic != 43))
        return std::nullopt;
    const bool big = *magic == 43;

    std::uint64_t directory = 0;
    if (big) {
        const auto offsetSize = in.tryU16(4);
        const auto first = in.tryU64(8);
        if (!offsetSize || *offsetSize != 8 || !first)
            return std::nullopt;
        directory = *first;
    } else {
        directory = in.u32(4);
    }
    if (directory > std::uint64_t(bytes.size()))
        return std::nullopt;
    const std::int64_t ifd = static_cast<std::int64_t>(directory);

    const int entrySize = big ? 20 : 12;
    const int countSize = big ? 8 : 2;
    const auto entriesRaw = big ? in.tryU64(ifd) : std::optional<std::uint64_t>(in.tryU16(ifd).value_or(0));
    if (!entriesRaw || *entriesRaw == 0 || *entriesRaw > std::uint64_t(bytes.size()))
        return std::nullopt;
    const std::int64_t entries = static_cast<std::int64_t>(*entriesRaw);
    if (!in.has(ifd + countSize, entries * entrySize))
        return std::nullopt;

    std::optional<TiffArray> offsets;
    for (std::int64_t i = 0; i < entries; ++i) {
        const std::int64_t entry = ifd + countSize + i * entrySize;
        const std::uint16_t tag = in.u16(entry);
        if (tag != 273 && tag != 279 && tag != 324 && tag != 325)
            continue;
        const auto valueSize = TiffIntegerSize(in.u16(entry + 2));
        if (!valueSize)
            return std::nullopt;
        TiffArray array;
        array.valueSize = *valueSize;
        array.count = big ? in.u64(entry + 4) : in.u32(entry + 4);
        if (array.count == 0 || array.count > std::uint64_t(bytes.size()))
            return std::nullopt;
        const std::int64_t total = static_cast<std::int64_t>(array.count) * array.valueSize;
        const int inlineSize = big ? 8 : 4;
        const std::int64_t valueField = entry + (big ? 12 : 8);
        if (total <= inlineSize) {
            array.offset = valueField;
        } else {
            const std::uint64_t at = big ? in.u64(valueField) : in.u32(valueField);
            if (at > std::uint64_t(bytes.size()))
                return std::nullopt;
            array.offset = static_cast<std::int64_t>(at);
        }
        if (!in.has(array.offset, total))
            return std::nullopt;
        if (tag == 273 || tag == 324)
            offsets = array;
        else
            found.counts = array;
    }
    if (!offsets || (found.counts && found.counts->count != offsets->count))
        return std::nullopt;
    found.offsets = *offsets;
    return found;
}

std::uint64_t ValueAt(const ByteReader& in, const TiffArray& array, std::uint64_t index)
{
    const std::int64_t at = array.offset + static_cast<std::int64_t>(index) * array.valueSize;
    switch (array.valueSize) {
    case 2: return in.u16(at);
    case 4: return in.u32(at);
    default: return in.u64(at);
    }
}

} // namespace

bool TiffHoldsItsStrips(QByteArrayView bytes)
{
    const auto arrays = FindStripArrays(bytes);
    if (!arrays)
        return false;
    // A strip may run past the end of a file cut short (WithStripsInsideTheFile
    // ends it there); it must start inside.
    const ByteReader in(bytes, arrays->bigEndian);
    for (std::uint64_t i = 0; i < arrays->offsets.count; ++i) {
        if (ValueAt(in, arrays->offsets, i) > std::uint64_t(bytes.size()))
            return false;
    }
    return true;
}

QByteArray WithStripsInsideTheFile(QByteArray bytes)
{
    const auto arrays = FindStripArrays(bytes);
    if (!arrays || !arrays->counts)
        return bytes;
    const ByteReader in(QByteArrayView(bytes), arrays->bigEndian);
    const auto size = std::uint64_t(bytes.size());
    QByteArray mended = bytes;
    bool changed = false;
    for (std::uint64_t i = 0; i < arrays->offsets.count; ++i) {
        const std::uint64_t start = ValueAt(in, arrays->offsets, i);
        const std::uint64_t length = ValueAt(in, *arrays->counts, i);
        if (start > size || length <= size - start)
            continue;
        // Fits the count's own size: it only gets smaller.
        const std::uint64_t inside = size - start;
        char* value = mended.data() + arrays->counts->offset + std::int64_t(i) * arrays->counts->valueSize;
        switch (arrays->counts->valueSize) {
        case 2:
            arrays->bigEndian ? qToBigEndian<quint16>(quint16(inside), value)
                              : qToLittleEndian<quint16>(quint16(inside), value);
            break;
        case 4:
            arrays->bigEndian ? qToBigEndian<quint32>(quint32(inside), value)
                              : qToLittleEndian<quint32>(quint32(inside), value);
            break;
        default:
            arrays->bigEndian ? qToBigEndian<quint64>(inside, value)
                              : qToLittleEndian<quint64>(inside, value);
            break;
        }
        changed = true;
    }
    return changed ? mended : bytes;
}

QByteArray WithBitsPerSampleAgreeing(QByteArray bytes)
{
    // Read through a view: the bytes are copied only when they are mended.
    const QByteArrayView view(bytes);
    if (view.size() < 8 || view[0] != view[1] || (view[0] != 'I' && view[0] != 'M'))
        return bytes;
    const bool bigEndian = view[0] == 'M';
    const ByteReader in(view, bigEndian);
    try {
        if (in.u16(2) != 42) // BigTIFF writers have not been seen to get this wrong
            return bytes;
        const std::int64_t directory = in.u32(4);
        const int entries = in.u16(directory);
        std::int64_t bitsEntry = -1;
        std::uint32_t samples = 1;
        for (int i = 0; i < entries; ++i) {
            const std::int64_t entry = directory + 2 + std::int64_t(i) * 12;
            const std::uint16_t tag = in.u16(entry);
            if (tag == 258 && in.u16(entry + 2) == 3)
                bitsEntry = entry;
            else if (tag == 277 && in.u16(entry + 2) == 3)
                samples = in.u16(entry + 8);
        }
        if (bitsEntry < 0)
            return bytes;
        const std::uint32_t count = in.u32(bitsEntry + 4);
        if (count <= 1 || count == samples)
            return bytes;
        // The values there are, one or two inline, more where the entry points.
        const std::int64_t values = count <= 2 ? bitsEntry + 8 : in.u32(bitsEntry + 8);
        const std::uint16_t first = in.u16(values);
        for (std::uint32_t i = 1; i < count; ++i) {
            if (in.u16(values + 2 * std::int64_t(i)) != first)
                return bytes; // no one size for every sample: nothing to go by
        }
        char* entry = bytes.data() + bitsEntry;
        if (bigEndian) {
            qToBigEndian<quint32>(1, entry + 4);
            qToBigEndian<quint16>(first, entry + 8);
        } else {
            qToLittleEndian<quint32>(1, entry + 4);
            qToLittleEndian<quint16>(first, entry + 8);
        }
        qToLittleEndian<quint16>(0, entry + 10);
    } catch (const ReadPastEnd&) {
        // A directory that does not fit is the structure check's to refuse.
    }
    return bytes;
}

} // namespace nerumbo::picture
