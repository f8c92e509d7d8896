// GIF and icons, read by Qt's readers from a file held in memory, each
// after a structure check of ours: those readers return half-decoded
// pictures from some truncated files without reporting an error.

#include "ByteReader.h"
#include "DecodeCancelled.h"
#include "FormatList.h"
#include "Limits.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace nerumbo::picture {

namespace {

// An icon directory entry whose data lies inside the file.
struct IconEntry {
    int index = 0; // its place in the directory
    std::int64_t area = 0; // pixels of the picture it holds
    QByteArrayView png; // the entry's data when it is a PNG file
};

bool GifHoldsFirstFrame(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const QByteArrayView signature = bytes.first(std::min<qsizetype>(6, bytes.size()));
    if (signature != QByteArrayView("GIF87a") && signature != QByteArrayView("GIF89a"))
        return false;
    const auto screenFlags = in.tryU8(10);
    if (!screenFlags)
        return false;
    std::int64_t pos = 13;
    if (*screenFlags & 0x80)
        pos += 3 * (std::int64_t(1) << ((*screenFlags & 7) + 1));

    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    const auto skipSubBlocks = [&in](std::int64_t& at) {
        for (;;) {
            const auto length = in.tryU8(at);
            if (!length)
                return false;
            ++at;
            if (*length == 0)
                return true;
            at += *length;
        }
    };

    for (;;) {
        const auto introducer = in.tryU8(pos);
        if (!introducer)
            return false;
        ++pos;
        if (*introducer == 0x21) { // extension: label, then sub-blocks
            ++pos;
            if (!skipSubBlocks(pos))
                return false;
        } else if (*introducer == 0x2C) { // image descriptor
            const auto imageFlags = in.tryU8(pos + 8);
            if (!imageFlags)
                return false;
            pos += 9;
            if (*imageFlags & 0x80)
                pos += 3 * (std::int64_t(1) << ((*imageFlags & 7) + 1));
            if (!in.tryU8(pos)) // LZW code size
                return false;
            ++pos;
            return skipSubBlocks(pos);
        } else {
            return false; // trailer before any image, or garbage
        }
    }
}

// The entries of an icon file whose data lies inside the file and whose
// picture fits the memory limit, largest first.
std::vector<IconEntry> IconEntriesBestFirst(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const auto reserved = in.tryU16(0);
    const auto type = in.tryU16(2);
    const auto count = in.tryU16(4);
    if (!reserved || !type || !count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0)
        return {};
    if (!in.has(6, std::int64_t(*count) * 16))
        return {};

    static constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
    std::vector<IconEntry> entries;
    for (int i = 0; i < *count; ++i) {
        const std::int64_t at = 6 + std::int64_t(i) * 16;
        const std::uint32_t length = in.u32(at + 8);
        const std::uint32_t offset = in.u32(at + 12);
        if (length == 0 || !in.has(offset, length))
            continue;
        // The size Qt's reader will give it: a PNG's own, or the directory's
        // for a bitmap (0 meaning 256 or more, then the bitmap header's).
        std::int64_t width = in.u8(at);
        std::int64_t height = in.u8(at + 1);
        QByteArrayView pngFile;
        if (length >= 24 && bytes.sliced(offset, 8) == QByteArrayView(pngSignature, 8)) {
            pngFile = bytes.sliced(offset, length);
            const ByteReader png(pngFile, true);
            width = png.u32(16);
            height = png.u32(20);
        } else if (length >= 12) {
            if (width == 0)
                width = in.tryS32(offset + 4).value_or(0);
            if (height == 0)
                height = in.tryS32(offset + 8).value_or(0) / 2;
        }
        if (!FitsMemoryLimit(width, height))
            continue;
        entries.push_back({i, width * height, pngFile});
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

// Qt's decoders keep a file's short palette even when its pixels name
// colours beyond it (an RLE bitmap can), and drawing such an image reads past
// the table. Fill the table up with black, so every index has a colour.
// Only for the indexed formats (8-bit and 1-bit).
void CompleteColourTable(QImage& image)
{
    const int needed = image.depth() == 8 ? 256 : 2;
    if (image.colorCount() >= needed)
        return;
    QList<QRgb> table = image.colorTable();
    while (table.size() < needed)
        table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
}

// Null when the reader refuses the file or its size.
QImage ReadOneImage(QImageReader& reader)
{
    const QSize declared = reader.size();
    if (declared.isValid() && !FitsMemoryLimit(declared.width(), declared.height()))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        CompleteColourTable(image);
    return image;
}

// `qtFormat` names Qt's reader: a PNG called .bmp is not a valid bitmap.
QImage ReadWithQt(const char* qtFormat, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return {};
    return ReadOneImage(reader);
}

Picture DecodeGif(const QByteArray& bytes, QSize drawn, const std::stop_token& stop)
{
    return RasterPicture(ReadWithQt("gif", bytes), drawn, stop);
}

// An icon holds the same picture at several sizes; the largest stretches
// best. Each entry is read on its own, as the only entry of a copy of the
// file, so that one broken entry (even the first, which Qt's reader judges
// the whole file by) costs only itself.
Picture DecodeIcon(const QByteArray& bytes, QSize drawn, const std::stop_token& stop)
{
    QByteArray single = bytes;
    // Broken entries may cost as much decoding as one picture at the memory
    // limit, and no more: a hostile directory can name thousands.
    std::int64_t failedPixels = 0;
    int failures = 0;
    for (const IconEntry& entry : IconEntriesBestFirst(bytes)) {
        ThrowIfCancelled(stop);
        // A PNG entry is a PNG file: its own header decides, whatever bit
        // count the directory claims (Qt's reader believes the directory).
        if (!entry.png.isEmpty()) {
            try {
                return Decode(FileTypeOf(formats::Png), entry.png.toByteArray(), drawn, stop);
            } catch (const PictureError&) {
            }
        } else {
            qToLittleEndian<quint16>(1, single.data() + 4);
            std::memcpy(single.data() + 6, bytes.constData() + 6 + qsizetype(entry.index) * 16, 16);
            QImage image = ReadWithQt("ico", single);
            if (!image.isNull())
                return RasterPicture(std::move(image), drawn, stop);
        }
        failedPixels += entry.area;
        if (failedPixels > MaxPictureBytes() / 4 || ++failures >= 256)
            break;
    }
    return {};
}

} // namespace

namespace formats {

const PictureFormat Gif {.check = GifHoldsFirstFrame, .whole = DecodeGif};
const PictureFormat Ico {.check = IcoHoldsItsEntries, .whole = DecodeIcon};

} // namespace formats

} // namespace nerumbo::picture
