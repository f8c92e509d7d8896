#pragma once

// Internals of the picture layer, shared by its sources, its tests and its fuzzers.

#include "Picture.h"
#include "PictureTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

class QIODevice;

namespace nerumbo::picture {

/// Decodes a whole file held in memory, at DecodeSize(natural size, drawn);
/// throws PictureError, or DecodeCancelled once `stop` is requested.
Picture Decode(PictureType type, const QByteArray& bytes, QSize drawn = {}, std::stop_token stop = {});

/// The largest picture a header may claim: sides up to 65535 pixels and
/// 2^28 pixels in all (16384 × 16384). Larger claims are refused before any
/// pixel is read; a picture within them is reduced as it is read.
inline constexpr int MaxNaturalSide = 65535;
inline constexpr std::int64_t MaxNaturalPixels = std::int64_t(1) << 28;
bool FitsNaturalLimit(std::int64_t width, std::int64_t height);

/// The most a decoder holds of a picture that cannot be reduced as it is
/// read (an interlaced PNG, a TIFF in one huge compressed strip) before it
/// reduces it.
inline constexpr std::int64_t MaxWholeDecodeBytes = std::int64_t(64) << 20;

/// A PNG file's picture at DecodeSize(natural size, drawn), read row by row
/// from the device; null when it is not a sound PNG. `natural`, when given,
/// receives the file's own size. Throws DecodeCancelled once `stop` is requested,
/// as the other row decoders below do.
QImage PngImage(QIODevice& file, QSize drawn, QSize* natural = nullptr, std::stop_token stop = {});

/// The most memory one decoded picture may take, in bytes: Qt's image
/// allocation limit, which the metafile paths honour as well.
std::int64_t MaxPictureBytes();

/// Whether a picture of this size, at 4 bytes a pixel, stays within MaxPictureBytes().
bool FitsMemoryLimit(std::int64_t width, std::int64_t height);

// Structure checks done before a decoder sees the bytes. Qt's readers return
// half-decoded pictures from some truncated files without reporting an error;
// these catch what they let through.
bool GifHoldsFirstFrame(QByteArrayView bytes);
bool IcoHoldsItsEntries(QByteArrayView bytes);
bool TiffHoldsItsStrips(QByteArrayView bytes);
/// Whether every chunk fits in what is left of the file. libpng allocates
/// what a text chunk claims before it finds the file shorter.
bool PngChunksFitFile(QByteArrayView bytes);

/// A bitmap file's picture at DecodeSize(natural size, drawn), read row by
/// row and reduced as it is read; a null image when the file is not a sound
/// bitmap. `natural`, when given, receives the file's own size.
QImage BmpImage(QIODevice& file, QSize drawn, QSize* natural = nullptr, std::stop_token stop = {});

/// An icon directory entry whose data lies inside the file.
struct IconEntry {
    int index = 0; ///< its place in the directory
    std::int64_t area = 0; ///< pixels of the picture it holds
};

/// The entries of an icon file whose data lies inside the file and whose
/// picture fits the memory limit, largest first.
std::vector<IconEntry> IconEntriesBestFirst(QByteArrayView bytes);

/// A TIFF file's first picture at DecodeSize(natural size, drawn), decoded
/// with libtiff strip by strip (or tile row by tile row); a null image when
/// the file cannot be decoded. Call after TiffHoldsItsStrips. `natural`,
/// when given, receives the file's own size.
QImage TiffImage(QIODevice& file, QSize drawn, QSize* natural = nullptr, std::stop_token stop = {});

struct SvgDrawing {
    QByteArray svg;
    QSize size; ///< natural size in pixels at 96 dpi
};

/// Metafile to SVG; nullopt when the file is not a sound metafile.
std::optional<SvgDrawing> WmfToSvg(QByteArrayView bytes);
std::optional<SvgDrawing> EmfToSvg(QByteArrayView bytes);

/// A metafile text record's bytes, read in the character set of the font
/// that draws them (a Windows charset number; the Symbol face by its own
/// code page), as UTF-8 escaped for XML: well-formed whatever the bytes.
QByteArray MetafileTextToXml(QByteArrayView text, int charset, QByteArrayView faceName);

/// The XML with every attribute that a start tag names a second time
/// dropped: XML forbids them, and one converter writes them.
QByteArray WithoutRepeatedAttributes(const QByteArray& xml);

/// Bounds-checked little/big-endian reads over a byte buffer.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes, bool bigEndian = false)
        : m_bytes(bytes)
        , m_big(bigEndian)
    {
    }

    std::int64_t size() const { return m_bytes.size(); }
    const char* data() const { return m_bytes.data(); }
    bool has(std::int64_t offset, std::int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    std::optional<std::uint8_t> u8(std::int64_t offset) const
    {
        if (!has(offset, 1))
            return std::nullopt;
        return static_cast<std::uint8_t>(m_bytes[offset]);
    }
    std::optional<std::uint16_t> u16(std::int64_t offset) const
    {
        const auto v = unsignedAt(offset, 2);
        return v ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*v)) : std::nullopt;
    }
    std::optional<std::uint32_t> u32(std::int64_t offset) const
    {
        const auto v = unsignedAt(offset, 4);
        return v ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*v)) : std::nullopt;
    }
    std::optional<std::uint64_t> u64(std::int64_t offset) const { return unsignedAt(offset, 8); }
    std::optional<std::int16_t> s16(std::int64_t offset) const
    {
        const auto v = u16(offset);
        return v ? std::optional<std::int16_t>(static_cast<std::int16_t>(*v)) : std::nullopt;
    }
    std::optional<std::int32_t> s32(std::int64_t offset) const
    {
        const auto v = u32(offset);
        return v ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v)) : std::nullopt;
    }

private:
    std::optional<std::uint64_t> unsignedAt(std::int64_t offset, int length) const
    {
        if (!has(offset, length))
            return std::nullopt;
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i) {
            const auto byte = static_cast<std::uint8_t>(m_bytes[offset + (m_big ? i : length - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    QByteArrayView m_bytes;
    bool m_big = false;
};

} // namespace nerumbo::picture
