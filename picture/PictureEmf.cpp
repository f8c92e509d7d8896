// Enhanced metafiles, through libemf2svg, turned into SVG that the picture
// keeps as vectors.
//
// libemf2svg was not written for hostile input and offers neither a memory
// budget nor a deadline, so the record checks (ours and libUEMF's
// per-record checker) are all that stands before it: the header, every
// record inside the file, the end record present, and the declared size
// against a bound (a vector picture is drawn at the size it fills, never
// allocated at its own).

#include "MetafileSvg.h"
#include "PictureFormats.h"
#include "QuietStreams.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

extern "C" {
#include <emf2svg.h>

// From libUEMF, which libemf2svg is built on; its headers are not packaged.
// Checks one record's sizes and the offsets it holds against its own length.
int U_emf_record_safe(const char* record);
}

namespace nerumbo::picture {

namespace {

constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmrEof = 14;
constexpr std::uint32_t EmrExtTextOutA = 83;
constexpr std::uint32_t EmrExtTextOutW = 84;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr std::int64_t EmfHeaderMinSize = 88;
constexpr std::uint32_t EmrLastKnown = 122;

struct EmfLayout {
    QPointF origin; // top left of the bounds, in device pixels
    QRectF frame; // the picture frame in the same device pixels
    QSize size; // natural size at 96 dpi
    QList<std::int64_t> glyphText; // text records that hold glyph indices, not characters
};

// The text options' flag for strings of glyph indices into the font.
constexpr std::uint32_t EtoGlyphIndex = 0x0010;
constexpr std::int64_t EmfTextChars = 44;
constexpr std::int64_t EmfTextOptions = 52;

// The converter reads the header's description string wherever its offset
// points, and up to a terminating zero when no length is given: it must lie
// within the header record, after the fixed fields.
bool EmfDescriptionInside(const ByteReader& in, std::int64_t headerSize)
{
    const std::int64_t length = *in.u32(60);
    const std::int64_t offset = *in.u32(64);
    if (offset == 0)
        return length == 0;
    if (offset < EmfHeaderMinSize || offset % 2 != 0 || offset + 2 * length > headerSize)
        return false;
    if (length > 0)
        return true;
    for (std::int64_t at = offset; at + 2 <= headerSize; at += 2) {
        if (*in.u16(at) == 0)
            return true;
    }
    return false;
}

// An EMR_EXTTEXTOUTA or W record: its fixed fields, then the text's own
// (reference point, length, string offset, options), the clipping rectangle
// unless the options leave it out, the spacing array's offset; the string
// and the spacing array, when there is one, lie within the record.
bool EmfTextInside(const ByteReader& in, std::int64_t pos, std::int64_t size, bool wide)
{
    constexpr std::int64_t TextFields = 56;
    constexpr std::uint32_t NoRect = 0x0100;
    static_assert(EmfTextOptions + 4 == TextFields && EmfTextChars + 8 == EmfTextOptions);
    constexpr std::uint32_t SpacingPairs = 0x2000;
    if (size < TextFields)
        return false;
    const std::int64_t chars = *in.u32(pos + 44);
    const std::int64_t stringOffset = *in.u32(pos + 48);
    const std::uint32_t options = *in.u32(pos + 52);
    const std::int64_t fieldsEnd = TextFields + ((options & NoRect) ? 0 : 16) + 4;
    if (size < fieldsEnd)
        return false;
    const std::int64_t spacingOffset = *in.u32(pos + fieldsEnd - 4);
    const std::int64_t stringBytes = chars * (wide ? 2 : 1);
    if (chars > 0 && (stringOffset < fieldsEnd || stringOffset > size || stringBytes > size - stringOffset))
        return false;
    const std::int64_t spacingBytes = chars * 4 * ((options & SpacingPairs) ? 2 : 1);
    if (spacingOffset != 0
        && (spacingOffset < fieldsEnd || spacingOffset > size || spacingBytes > size - spacingOffset))
        return false;
    return true;
}

std::optional<EmfLayout> CheckEmf(const ByteReader& in)
{
    const auto type = in.u32(0);
    const auto headerSize = in.u32(4);
    if (!type || !headerSize || *type != EmrHeader || *headerSize < EmfHeaderMinSize || *headerSize % 4 != 0
        || !in.has(0, *headerSize) || *in.u32(40) != EmfSignature)
        return std::nullopt;
    if (!EmfDescriptionInside(in, *headerSize))
        return std::nullopt;

    EmfLayout layout;
    std::int64_t pos = 0;
    for (;;) {
        const auto recordType = in.u32(pos);
        const auto recordSize = in.u32(pos + 4);
        if (!recordType || !recordSize || *recordSize < 8 || *recordSize % 4 != 0
            || !in.has(pos, *recordSize))
            return std::nullopt;
        if (*recordType == 0 || *recordType > EmrLastKnown || (pos > 0 && *recordType == EmrHeader))
            return std::nullopt;
        // The converter trusts each record's own fields (bitmap offsets,
        // counts); the record lies within the file, so the checker may read
        // all of it. Text records are checked here: libUEMF's checker wants
        // the optional rectangle and a spacing array in every one.
        if (*recordType == EmrExtTextOutA || *recordType == EmrExtTextOutW) {
            if (!EmfTextInside(in, pos, *recordSize, *recordType == EmrExtTextOutW))
                return std::nullopt;
            if (*in.u32(pos + EmfTextOptions) & EtoGlyphIndex)
                layout.glyphText.append(pos);
        } else if (U_emf_record_safe(in.data() + pos) == 0) {
            return std::nullopt;
        }
        if (*recordType == EmrEof)
            break;
        pos += *recordSize;
    }

    // In 64 bits: the width of an inclusive box from INT_MIN to INT_MAX does
    // not fit in an int.
    const std::int64_t boundsLeft = *in.s32(8);
    const std::int64_t boundsTop = *in.s32(12);
    const std::int64_t boundsWidth = std::int64_t {*in.s32(16)} - boundsLeft + 1;
    const std::int64_t boundsHeight = std::int64_t {*in.s32(20)} - boundsTop + 1;
    const std::int64_t frameLeft = *in.s32(24);
    const std::int64_t frameTop = *in.s32(28);
    const std::int64_t frameRight = *in.s32(32);
    const std::int64_t frameBottom = *in.s32(36);
    const std::int64_t devicePixelsX = *in.s32(72);
    const std::int64_t devicePixelsY = *in.s32(76);
    const std::int64_t deviceMmX = *in.s32(80);
    const std::int64_t deviceMmY = *in.s32(84);

    layout.origin = QPointF(double(boundsLeft), double(boundsTop));
    const std::int64_t frameWidth = frameRight - frameLeft;
    const std::int64_t frameHeight = frameBottom - frameTop;
    const bool frameUsable = frameWidth > 0 && frameHeight > 0 && devicePixelsX > 0 && devicePixelsY > 0
        && deviceMmX > 0 && deviceMmY > 0;
    if (frameUsable) {
        // The frame is in hundredths of a millimetre; it keeps the margins
        // around the drawing that the bounds leave out.
        const double pxPerHmmX = double(devicePixelsX) / (double(deviceMmX) * 100.0);
        const double pxPerHmmY = double(devicePixelsY) / (double(deviceMmY) * 100.0);
        layout.frame = QRectF(
            frameLeft * pxPerHmmX, frameTop * pxPerHmmY, frameWidth * pxPerHmmX, frameHeight * pxPerHmmY);
        layout.size = QSize(int(std::min<double>(std::lround(frameWidth * 96.0 / 2540.0), INT_MAX)),
            int(std::min<double>(std::lround(frameHeight * 96.0 / 2540.0), INT_MAX)));
    } else {
        if (boundsWidth <= 0 || boundsHeight <= 0 || boundsWidth > MaxVectorSide
            || boundsHeight > MaxVectorSide)
            return std::nullopt;
        layout.frame
            = QRectF(double(boundsLeft), double(boundsTop), double(boundsWidth), double(boundsHeight));
        layout.size = QSize(int(boundsWidth), int(boundsHeight));
    }
    // A vector picture is drawn at the size of whatever it fills, never
    // allocated at its own: only a size beyond any real page is refused.
    if (layout.size.width() < 1 || layout.size.height() < 1 || layout.size.width() > MaxVectorSide
        || layout.size.height() > MaxVectorSide)
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<SvgDrawing> EmfToSvg(QByteArrayView bytes)
{
    // libUEMF's checker and the converter print their warnings themselves,
    // on both standard streams.
    const QuietStreams quiet;
    const ByteReader in(bytes);
    const auto layout = CheckEmf(in);
    if (!layout)
        return std::nullopt;

    generatorOptions options {};
    char emptyNamespace[] = "";
    options.nameSpace = emptyNamespace;
    options.verbose = false;
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = 0;
    options.imgHeight = 0;

    QByteArray input(bytes.data(), bytes.size());
    // The converter turns glyph indices back into characters through the
    // font file that fontconfig finds, reading and writing outside its own
    // tables for some fonts, and then finalises fontconfig under Qt's feet.
    // Such text is left out: its records draw an empty string.
    for (const std::int64_t pos : layout->glyphText) {
        char* record = input.data() + pos;
        qToLittleEndian<std::uint32_t>(0, record + EmfTextChars);
        const auto options = qFromLittleEndian<std::uint32_t>(record + EmfTextOptions);
        qToLittleEndian<std::uint32_t>(options & ~EtoGlyphIndex, record + EmfTextOptions);
    }
    char* out = nullptr;
    std::size_t length = 0;
    const int converted = emf2svg(input.data(), std::size_t(input.size()), &out, &length, &options);
    const QByteArray svg = out ? QByteArray(out, qsizetype(length)) : QByteArray();
    std::free(out);
    if (converted == 0 || svg.isEmpty())
        return std::nullopt;

    // libemf2svg draws in device pixels shifted so that the bounds start at
    // 0,0. Some of its elements name an attribute twice, which XML forbids:
    // the first one stays, as lenient readers keep it.
    const QRectF viewBox = layout->frame.translated(-layout->origin);
    QByteArray rooted = WithRoot(WithoutRepeatedAttributes(svg), layout->size, viewBox);
    if (rooted.isEmpty())
        return std::nullopt;
    return SvgDrawing {std::move(rooted), layout->size};
}

} // namespace nerumbo::picture
