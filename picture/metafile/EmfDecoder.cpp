// Enhanced metafiles, through libemf2svg, turned into SVG that the picture
// keeps as vectors.
//
// libemf2svg was not written for hostile input and offers neither a memory
// budget nor a deadline, so the record checks (ours and libUEMF's
// per-record checker) are all that stands before it: the header, every
// record inside the file, the end record present, and the declared size
// against a bound (a vector picture is drawn at the size it fills, never
// allocated at its own).

#include "ByteReader.h"
#include "FormatList.h"
#include "Limits.h"
#include "MetafileSvg.h"
#include "QuietStreams.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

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
constexpr std::uint32_t EmrSmallTextOut = 108;
constexpr std::uint32_t EmrPolyBezierTo = 5;
constexpr std::uint32_t EmrPolyLineTo = 6;
constexpr std::uint32_t EmrMoveToEx = 27;
constexpr std::uint32_t EmrAngleArc = 41;
constexpr std::uint32_t EmrEllipse = 42;
constexpr std::uint32_t EmrRectangle = 43;
constexpr std::uint32_t EmrRoundRect = 44;
constexpr std::uint32_t EmrLineTo = 54;
constexpr std::uint32_t EmrArcTo = 55;
constexpr std::uint32_t EmrPolyDraw = 56;
constexpr std::uint32_t EmrBeginPath = 59;
constexpr std::uint32_t EmrEndPath = 60;
constexpr std::uint32_t EmrCloseFigure = 61;
constexpr std::uint32_t EmrAbortPath = 68;
constexpr std::uint32_t EmrPolyBezierTo16 = 88;
constexpr std::uint32_t EmrPolyLineTo16 = 89;
constexpr std::uint32_t EmrPolyDraw16 = 92;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr std::int64_t EmfHeaderMinSize = 88;
constexpr std::uint32_t EmrLastKnown = 122;

struct EmfLayout {
    QPointF origin; // top left of the bounds, in device pixels
    QRectF frame; // the picture frame in the same device pixels
    QSize size; // natural size at 96 dpi
};

// The text options' flags: strings of glyph indices into the font, no
// clipping rectangle in the record, and (in EMR_SMALLTEXTOUT) characters of
// one byte each.
constexpr std::uint32_t EtoGlyphIndex = 0x0010;
constexpr std::uint32_t EtoNoRect = 0x0100;
constexpr std::uint32_t EtoSmallChars = 0x0200;
constexpr std::int64_t EmfTextChars = 44;
constexpr std::int64_t EmfTextOptions = 52;

// EMR_SMALLTEXTOUT: reference point, length, options, graphics mode, scales,
// the clipping rectangle unless the options leave it out, then the string.
constexpr std::int64_t SmallTextFields = 36;

bool EmfSmallTextInside(const ByteReader& in, std::int64_t pos, std::int64_t size)
{
    if (size < SmallTextFields)
        return false;
    const std::int64_t chars = in.u32(pos + 16);
    const std::uint32_t options = in.u32(pos + 20);
    const std::int64_t fieldsEnd = SmallTextFields + ((options & EtoNoRect) ? 0 : 16);
    return size >= fieldsEnd && chars * ((options & EtoSmallChars) ? 1 : 2) <= size - fieldsEnd;
}

// The converter reads the header's description string wherever its offset
// points, and up to a terminating zero when no length is given: it must lie
// within the header record, after the fixed fields.
bool EmfDescriptionInside(const ByteReader& in, std::int64_t headerSize)
{
    const std::int64_t length = in.u32(60);
    const std::int64_t offset = in.u32(64);
    if (offset == 0)
        return length == 0;
    if (offset < EmfHeaderMinSize || offset % 2 != 0 || offset + 2 * length > headerSize)
        return false;
    if (length > 0)
        return true;
    for (std::int64_t at = offset; at + 2 <= headerSize; at += 2) {
        if (in.u16(at) == 0)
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
    constexpr std::uint32_t NoRect = EtoNoRect;
    static_assert(EmfTextOptions + 4 == TextFields && EmfTextChars + 8 == EmfTextOptions);
    constexpr std::uint32_t SpacingPairs = 0x2000;
    if (size < TextFields)
        return false;
    const std::int64_t chars = in.u32(pos + 44);
    const std::int64_t stringOffset = in.u32(pos + 48);
    const std::uint32_t options = in.u32(pos + 52);
    const std::int64_t fieldsEnd = TextFields + ((options & NoRect) ? 0 : 16) + 4;
    if (size < fieldsEnd)
        return false;
    const std::int64_t spacingOffset = in.u32(pos + fieldsEnd - 4);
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
    const auto type = in.tryU32(0);
    const auto headerSize = in.tryU32(4);
    if (!type || !headerSize || *type != EmrHeader || *headerSize < EmfHeaderMinSize || *headerSize % 4 != 0
        || !in.has(0, *headerSize) || in.u32(40) != EmfSignature)
        return std::nullopt;
    if (!EmfDescriptionInside(in, *headerSize))
        return std::nullopt;

    EmfLayout layout;
    std::int64_t pos = 0;
    for (;;) {
        const auto recordType = in.tryU32(pos);
        const auto recordSize = in.tryU32(pos + 4);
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
        } else if (*recordType == EmrSmallTextOut) {
            // libUEMF's checker wants the rectangle, which the options may leave out.
            if (!EmfSmallTextInside(in, pos, *recordSize))
                return std::nullopt;
        } else if (U_emf_record_safe(in.data() + pos) == 0) {
            return std::nullopt;
        }
        if (*recordType == EmrEof)
            break;
        pos += *recordSize;
    }

    // In 64 bits: the width of an inclusive box from INT_MIN to INT_MAX does
    // not fit in an int.
    const std::int64_t boundsLeft = in.s32(8);
    const std::int64_t boundsTop = in.s32(12);
    const std::int64_t boundsWidth = std::int64_t {in.s32(16)} - boundsLeft + 1;
    const std::int64_t boundsHeight = std::int64_t {in.s32(20)} - boundsTop + 1;
    const std::int64_t frameLeft = in.s32(24);
    const std::int64_t frameTop = in.s32(28);
    const std::int64_t frameRight = in.s32(32);
    const std::int64_t frameBottom = in.s32(36);
    const std::int64_t devicePixelsX = in.s32(72);
    const std::int64_t devicePixelsY = in.s32(76);
    const std::int64_t deviceMmX = in.s32(80);
    const std::int64_t deviceMmY = in.s32(84);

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

// Appends a record of the type and 32-bit values.
void AppendRecord(QByteArray& out, std::uint32_t type, std::initializer_list<std::int64_t> values)
{
    const qsizetype at = out.size();
    out.resize(at + 8 + 4 * qsizetype(values.size()));
    char* data = out.data() + at;
    qToLittleEndian<std::uint32_t>(type, data);
    qToLittleEndian<std::uint32_t>(std::uint32_t(8 + 4 * values.size()), data + 4);
    data += 8;
    for (const std::int64_t value : values) {
        qToLittleEndian<std::int32_t>(std::int32_t(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)), data);
        data += 4;
    }
}

std::int64_t Rounded(double value)
{
    return std::llround(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// A rectangle, a rounded one or an ellipse in a path, as the lines and
// curves of one closed figure, counterclockwise from its right side: the
// converter writes these shapes as elements of their own inside the path's
// data, which no reader takes.
void AppendShapeFigure(QByteArray& out, const ByteReader& in, std::int64_t pos, std::uint32_t type)
{
    const double x1 = in.s32(pos + 8);
    const double y1 = in.s32(pos + 12);
    const double x2 = in.s32(pos + 16);
    const double y2 = in.s32(pos + 20);
    const double l = std::min(x1, x2);
    const double t = std::min(y1, y2);
    const double r = std::max(x1, x2);
    const double b = std::max(y1, y2);
    double rx = 0; // the corners' radii
    double ry = 0;
    if (type == EmrEllipse) {
        rx = (r - l) / 2;
        ry = (b - t) / 2;
    } else if (type == EmrRoundRect) { // the corners' ellipse, its width and height
        rx = std::min((r - l) / 2, std::abs(double(in.s32(pos + 24))) / 2);
        ry = std::min((b - t) / 2, std::abs(double(in.s32(pos + 28))) / 2);
    }
    // Each corner from where one side ends to where the next begins; a
    // quarter ellipse's control points lie this far towards the corner.
    constexpr double Kappa = 0.5522847498;
    const struct {
        double cornerX, cornerY, fromX, fromY, toX, toY;
    } corners[] = {{r, t, r, t + ry, r - rx, t}, {l, t, l + rx, t, l, t + ry}, {l, b, l, b - ry, l + rx, b},
        {r, b, r - rx, b, r, b - ry}};
    const bool curved = rx > 0 && ry > 0;
    AppendRecord(out, EmrMoveToEx, {Rounded(r), Rounded(t + ry)});
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners[i];
        if (i > 0)
            AppendRecord(out, EmrLineTo, {Rounded(c.fromX), Rounded(c.fromY)});
        if (curved)
            AppendRecord(out, EmrPolyBezierTo,
                {Rounded(l), Rounded(t), Rounded(r), Rounded(b), 3,
                    Rounded(c.fromX + Kappa * (c.cornerX - c.fromX)),
                    Rounded(c.fromY + Kappa * (c.cornerY - c.fromY)),
                    Rounded(c.toX + Kappa * (c.cornerX - c.toX)),
                    Rounded(c.toY + Kappa * (c.cornerY - c.toY)), Rounded(c.toX), Rounded(c.toY)});
        else
            AppendRecord(out, EmrLineTo, {Rounded(c.toX), Rounded(c.toY)});
    }
    AppendRecord(out, EmrCloseFigure, {});
}

// The current position, in logical units, as the records that draw from it
// leave it; a closed figure returns it to the figure's start.
struct EmfPen {
    double x = 0;
    double y = 0;
    double figureX = 0;
    double figureY = 0;

    void moveTo(double toX, double toY)
    {
        x = figureX = toX;
        y = figureY = toY;
    }

    void follow(const ByteReader& in, std::int64_t pos, std::uint32_t type, std::uint32_t size)
    {
        const auto value = [&](std::int64_t at) { return at + 4 <= size ? double(in.s32(pos + at)) : 0.0; };
        switch (type) {
        case EmrMoveToEx: moveTo(value(8), value(12)); break;
        case EmrLineTo:
            x = value(8);
            y = value(12);
            break;
        case EmrPolyBezierTo:
        case EmrPolyLineTo:
        case EmrPolyDraw:
        case EmrPolyBezierTo16:
        case EmrPolyLineTo16:
        case EmrPolyDraw16: { // bounds, count, points: the last one
            const bool small = type == EmrPolyBezierTo16 || type == EmrPolyLineTo16 || type == EmrPolyDraw16;
            if (size < 28)
                break;
            const std::int64_t count = in.u32(pos + 24);
            const std::int64_t last = 28 + (count - 1) * (small ? 4 : 8);
            if (count < 1 || last + (small ? 4 : 8) > size)
                break;
            // A point that PolyDraw marks as a move starts a new figure; the
            // position is its last point either way.
            x = small ? in.s16(pos + last) : in.s32(pos + last);
            y = small ? in.s16(pos + last + 2) : in.s32(pos + last + 4);
            break;
        }
        case EmrArcTo: { // where the radial through the end point meets the ellipse
            const double cx = (value(8) + value(16)) / 2;
            const double cy = (value(12) + value(20)) / 2;
            const double rx = std::abs(value(16) - value(8)) / 2;
            const double ry = std::abs(value(20) - value(12)) / 2;
            const double dx = value(32) - cx;
            const double dy = value(36) - cy;
            const double reach = std::hypot(rx > 0 ? dx / rx : 0, ry > 0 ? dy / ry : 0);
            if (reach > 0) {
                x = cx + dx / reach;
                y = cy + dy / reach;
            }
            break;
        }
        case EmrAngleArc: { // centre, radius, start and sweep angles in degrees
            if (size < 28)
                break;
            const double radius = in.u32(pos + 16);
            float start = 0;
            float sweep = 0;
            std::memcpy(&start, in.data() + pos + 20, 4);
            std::memcpy(&sweep, in.data() + pos + 24, 4);
            const double angle = (double(start) + double(sweep)) * std::numbers::pi / 180;
            if (std::isfinite(angle)) {
                x = value(8) + radius * std::cos(angle);
                y = value(12) - radius * std::sin(angle);
            }
            break;
        }
        case EmrCloseFigure:
            x = figureX;
            y = figureY;
            break;
        default: break;
        }
    }
};

// EMR_SMALLTEXTOUT as the EMR_EXTTEXTOUTW it abbreviates, which the converter
// draws: it gives up on the short form.
void AppendWideText(QByteArray& out, const ByteReader& in, std::int64_t pos)
{
    const std::uint32_t chars = in.u32(pos + 16);
    const std::uint32_t options = in.u32(pos + 20);
    const bool rect = !(options & EtoNoRect);
    const std::int64_t string = SmallTextFields + (rect ? 16 : 0);
    const std::int64_t fieldsEnd = 8 + 16 + 12 + 20 + (rect ? 16 : 0) + 4;
    const std::int64_t padded = (std::int64_t(chars) * 2 + 3) / 4 * 4;
    QByteArray record(fieldsEnd + padded, '\0');
    char* data = record.data();
    qToLittleEndian<std::uint32_t>(EmrExtTextOutW, data);
    qToLittleEndian<std::uint32_t>(std::uint32_t(record.size()), data + 4);
    // Its bounds, not computed, as writers leave them; the clipping rectangle,
    // when there is one, is the short form's bounds.
    qToLittleEndian<std::int32_t>(-1, data + 16);
    qToLittleEndian<std::int32_t>(-1, data + 20);
    std::memcpy(data + 24, in.data() + pos + 24, 12); // graphics mode and scales
    std::memcpy(data + 36, in.data() + pos + 8, 8); // reference point
    qToLittleEndian<std::uint32_t>(chars, data + EmfTextChars);
    qToLittleEndian<std::uint32_t>(std::uint32_t(fieldsEnd), data + 48);
    qToLittleEndian<std::uint32_t>(options & ~EtoSmallChars, data + EmfTextOptions);
    if (rect)
        std::memcpy(data + 56, in.data() + pos + SmallTextFields, 16);
    for (std::int64_t i = 0; i < chars; ++i) {
        // One-byte characters are the first 256 of Unicode.
        const std::uint16_t ch
            = (options & EtoSmallChars) ? in.u8(pos + string + i) : in.u16(pos + string + 2 * i);
        qToLittleEndian<std::uint16_t>(ch, data + fieldsEnd + 2 * i);
    }
    out += record;
}

// The records as the converter is given them: the shapes it cannot write in
// a path and the text it cannot draw rewritten as records it can, and the
// header's size and count of records kept true.
QByteArray ConverterInput(const ByteReader& in)
{
    QByteArray out;
    out.reserve(in.size());
    bool inPath = false;
    EmfPen pen;
    std::uint32_t records = 0;
    for (std::int64_t pos = 0;;) {
        const std::uint32_t type = in.u32(pos);
        const std::uint32_t size = in.u32(pos + 4);
        const qsizetype before = out.size();
        const bool shape = type == EmrEllipse || type == EmrRectangle || type == EmrRoundRect;
        if (inPath && shape && size >= (type == EmrRoundRect ? 32u : 24u)) {
            AppendShapeFigure(out, in, pos, type);
            // The figure leaves the converter at its start, where the shape
            // would not have moved the pen: the pen goes back. Inside a path
            // that starts a new figure, as a line drawn after a closed shape
            // does; with nothing drawn from it, it adds no outline or area.
            AppendRecord(out, EmrMoveToEx, {Rounded(pen.x), Rounded(pen.y)});
            pen.moveTo(pen.x, pen.y);
        } else if (type == EmrSmallTextOut)
            AppendWideText(out, in, pos);
        else
            out.append(in.data() + pos, size);
        // Counted as the records that follow one another in the output.
        for (qsizetype at = before; at < out.size();
             at += qFromLittleEndian<std::uint32_t>(out.constData() + at + 4))
            ++records;
        pen.follow(in, pos, type, size);
        if (type == EmrBeginPath)
            inPath = true;
        else if (type == EmrEndPath || type == EmrAbortPath)
            inPath = false;
        // The converter turns glyph indices back into characters through the
        // font file that fontconfig finds, reading and writing outside its own
        // tables for some fonts, and then finalises fontconfig under Qt's feet.
        // Such text is left out: its records draw an empty string.
        if ((type == EmrExtTextOutA || type == EmrExtTextOutW || type == EmrSmallTextOut)
            && qFromLittleEndian<std::uint32_t>(out.constData() + before + EmfTextOptions) & EtoGlyphIndex) {
            char* record = out.data() + before;
            qToLittleEndian<std::uint32_t>(0, record + EmfTextChars);
            const auto options = qFromLittleEndian<std::uint32_t>(record + EmfTextOptions);
            qToLittleEndian<std::uint32_t>(options & ~EtoGlyphIndex, record + EmfTextOptions);
        }
        if (type == EmrEof)
            break;
        pos += size;
    }
    qToLittleEndian<std::uint32_t>(std::uint32_t(out.size()), out.data() + 48);
    qToLittleEndian<std::uint32_t>(records, out.data() + 52);
    return out;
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

    QByteArray input = ConverterInput(in);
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

namespace formats {

const PictureFormat Emf {.whole
    = [](const QByteArray& bytes, QSize, const std::stop_token&) { return VectorPicture(EmfToSvg(bytes)); }};

} // namespace formats

} // namespace nerumbo::picture
